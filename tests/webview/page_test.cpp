// The converter page in WebKitGTK, served from the compiled-in table through
// the app scheme, driven by real key strokes from the X server (xdotool) and
// read back from the DOM.

#include "converter_page.h"

namespace marzelis::testing {
namespace {

// The focused element's scroll offset once any smooth scrolling has come to rest.
constexpr std::string_view kRestingScroll =
    "const area = document.activeElement;"
    "let last = -1;"
    "while (area.scrollTop !== last) {"
    "  last = area.scrollTop;"
    "  await new Promise((done) => setTimeout(done, 100));"
    "}"
    "return last;";

TEST_F(ConverterPage, KeyStrokesEnterTwoRegistersAndCalculate) {
  focus_page();
  keys({"Tab"});
  EXPECT_EQ(evaluate("return document.activeElement.getAttribute('role');"), "button");
  keys({"Return"});
  ASSERT_TRUE(wait_for("document.getElementById('outlined-input-1') !== null"))
      << "Enter added no register";

  keys({"Tab", "Tab", "Tab"});
  ASSERT_EQ(focused(), "outlined-input-0");
  keys({"ctrl+a"});
  type("16256");
  ASSERT_TRUE(wait_for("document.getElementById('outlined-input-0').value === '16256'"))
      << evaluate("return document.getElementById('outlined-input-0').value;").value_or("?");

  keys({"shift+Tab", "shift+Tab"});
  ASSERT_EQ(focused(), "Calcular memórias");
  keys({"Return"});
  ASSERT_TRUE(wait_for("document.querySelector('tbody td:nth-child(2)').textContent !== ''"))
      << "Enter calculated nothing";
  EXPECT_EQ(evaluate(kRows),
            R"([["Memória 0","3F80","16256","1065353216","","16256","1065353216","","1",""],)"
            R"(["Memória 1","0","0","","","0","","","",""]])");
}

TEST_F(ConverterPage, SixteenRegistersDisableAddAndScrollTheTableUnderItsHeader) {
  focus_page();
  keys({"Tab"});
  for (int i = 0; i < 15; ++i) keys({"Return"});
  ASSERT_TRUE(wait_for("document.querySelectorAll('input').length === 16"))
      << evaluate("return document.querySelectorAll('input').length;").value_or("?");
  const std::string add = "document.querySelector('[role=button]')";
  EXPECT_EQ(
      evaluate("return " + add + ".getAttribute('aria-disabled') + ' ' + " + add + ".tabIndex;"),
      "true -1");

  keys({"Return"});
  spin_for(0.3);
  EXPECT_EQ(evaluate("return document.querySelectorAll('input').length;"), "16");

  keys({"Tab"});
  ASSERT_EQ(focused(), "Calcular memórias");
  keys({"space"});
  ASSERT_TRUE(wait_for(
      "document.querySelector('tbody tr:last-child td:nth-child(2)').textContent === '0'"));
  EXPECT_EQ(evaluate("return document.querySelectorAll('tbody tr').length;"), "16");

  // The scroll area is at most half the window tall; scrolled to its end, the
  // header row still stands at its top.
  const auto area = evaluate(
      "const area = document.querySelector('table').parentElement;"
      "area.scrollTo(0, area.scrollHeight);"
      "await new Promise(requestAnimationFrame);"
      "const th = area.querySelector('thead th').getBoundingClientRect().top;"
      "return [area.clientHeight <= innerHeight / 2, area.scrollHeight > area.clientHeight,"
      "        area.scrollTop > 0, th - area.getBoundingClientRect().top];");
  EXPECT_EQ(area, "[true,true,true,0]");
}

// Keyboard focus is drawn by a pulsing ripple on the focused button alone; it
// follows the focus, and the button still pulses once Space has pressed it.
TEST_F(ConverterPage, KeyboardFocusPulsesOnTheFocusedButtonOnly) {
  const std::string pulsing =
      "[...document.querySelectorAll('.Mui-focusVisible')]"
      ".filter((b) => [...b.querySelectorAll('.MuiTouchRipple-ripplePulsate')]"
      "  .some((r) => !r.firstElementChild.classList.contains('MuiTouchRipple-childLeaving')))"
      ".map((b) => b.getAttribute('aria-label') ?? b.textContent).join()";
  focus_page();
  keys({"Tab"});
  ASSERT_TRUE(wait_for(pulsing + " === 'Adicionar memória'"))
      << evaluate("return " + pulsing + ";").value_or("?");
  keys({"Tab"});
  ASSERT_TRUE(wait_for(pulsing + " === 'Calcular memórias'"))
      << evaluate("return " + pulsing + ";").value_or("?");
  EXPECT_EQ(evaluate("return document.querySelectorAll('.Mui-focusVisible').length;"), "1");

  keys({"space"});
  ASSERT_TRUE(wait_for("document.querySelector('tbody td:nth-child(2)').textContent === '0'"))
      << "Space calculated nothing";
  EXPECT_EQ(evaluate("return " + pulsing + ";"), "Calcular memórias");
}

// Tabs from the X server with no delay between them, faster than the page
// draws: each button loses the focus before the frame in which its pulse
// would start, and once the focus has reached the field no ripple is left.
TEST_F(ConverterPage, TabsAtFullSpeedLeaveNoRippleBehindTheFocus) {
  focus_page();
  ASSERT_TRUE(run_tool({"xdotool", "key", "--delay", "0", "Tab", "Tab", "Tab", "Tab"}));
  ASSERT_TRUE(wait_for("document.activeElement.id === 'outlined-input-0'")) << focused();
  // Past the next frames, so every pulse the focus changes asked for has started.
  ASSERT_EQ(evaluate("await new Promise((done) => requestAnimationFrame(() =>"
                     "  requestAnimationFrame(() => setTimeout(done, 100))));"
                     "return true;"),
            "true");
  const std::string left =
      "[...document.querySelectorAll('.MuiTouchRipple-ripple')]"
      ".map((r) => r.closest('[role=button], button'))"
      ".map((b) => b.getAttribute('aria-label') ?? b.textContent).join()";
  EXPECT_TRUE(wait_for(left + " === ''", 3)) << evaluate("return " + left + ";").value_or("?");
}

// The desktop with its animations turned off (GTK's gtk-enable-animations
// false), as it is before the program starts: the engine hands the page a
// reduced-motion preference.
class ConverterPageWithoutAnimations : public ConverterPage {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    ConverterPage::SetUp();
  }
  void TearDown() override {
    ConverterPage::TearDown();
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", TRUE, nullptr);
  }
};

// Both ripples are drawn and neither moves: the focus ripple rests at full
// size, a press's ripple shows at full size at once.
TEST_F(ConverterPageWithoutAnimations, TheRipplesShowAndStandStill) {
  ASSERT_EQ(evaluate("return matchMedia('(prefers-reduced-motion: reduce)').matches;"), "true")
      << "the engine gave the page no reduced-motion preference";
  // Of the ripples in the control named: the animations running on them, the
  // drawn width of each less its given width, its opacity and the transform
  // of its circle.
  const auto ripples = [this](std::string_view control) {
    return evaluate(
               "const host = [...document.querySelectorAll('[role=button], button')]"
               "  .find((b) => (b.getAttribute('aria-label') ?? b.textContent) === '" +
               std::string(control) +
               "');"
               "const running = host.getAnimations({ subtree: true })"
               "  .filter((a) => a.playState === 'running' && "
               "a.effect.target.closest('.MuiTouchRipple-root'))"
               "  .map((a) => a.animationName);"
               "const drawn = [...host.querySelectorAll('.MuiTouchRipple-ripple')].map((r) =>"
               "  [Math.round(r.getBoundingClientRect().width) - "
               "Math.round(parseFloat(r.style.width)),"
               "   getComputedStyle(r).opacity, getComputedStyle(r.firstElementChild).transform]);"
               "return JSON.stringify({ running, drawn });")
        .value_or(script_error());
  };

  focus_page();
  keys({"Tab"});
  ASSERT_TRUE(wait_for("document.querySelector('.MuiTouchRipple-ripplePulsate') !== null"))
      << "no focus ripple";
  EXPECT_EQ(ripples("Adicionar memória"), R"({"running":[],"drawn":[[0,"0.3","none"]]})");
  // Frames later it is still where it was.
  spin_for(0.5);
  EXPECT_EQ(ripples("Adicionar memória"), R"({"running":[],"drawn":[[0,"0.3","none"]]})");

  // A press of the pointer on the reset button, held.
  ASSERT_EQ(evaluate("const b = [...document.querySelectorAll('[role=button]')]"
                     "  .find((e) => e.textContent === 'Reiniciar');"
                     "const r = b.getBoundingClientRect();"
                     "b.dispatchEvent(new MouseEvent('mousedown',"
                     "  { bubbles: true, clientX: r.x + 10, clientY: r.y + 10 }));"
                     "return true;"),
            "true");
  EXPECT_EQ(ripples("Reiniciar"), R"({"running":[],"drawn":[[0,"0.3","none"]]})");
}

// WebKit scrolls a focused scroll area by keyboard on its own terms: the
// results, one tab stop after the last register field, move under the arrows
// and Page Up/Down, and the page around them stays put.
TEST_F(ConverterPage, TheResultsScrollByKeyboardFromTheirTabStop) {
  focus_page();
  keys({"Tab"});
  for (int i = 0; i < 15; ++i) keys({"Return"});
  keys({"Tab", "Return"});
  ASSERT_TRUE(wait_for(
      "document.querySelectorAll('tbody tr').length === 16 && "
      "document.querySelector('tbody tr:last-child td:nth-child(2)').textContent === '0'"));

  ASSERT_TRUE(evaluate("document.getElementById('outlined-input-15').focus(); return true;"));
  ASSERT_EQ(focused(), "outlined-input-15");
  keys({"Tab"});
  ASSERT_TRUE(
      wait_for("document.activeElement.getAttribute('aria-label') === 'Remover Memória 15'"))
      << focused();
  keys({"Tab"});
  ASSERT_TRUE(
      wait_for("document.activeElement.getAttribute('role') === 'region' && "
               "document.activeElement.getAttribute('aria-label') === 'Resultados'"))
      << focused();
  const std::string area = "document.activeElement.scrollTop";
  const std::string page = evaluate("return document.scrollingElement.scrollTop;").value_or("?");
  ASSERT_EQ(evaluate("return " + area + ";"), "0");

  keys({"Down"});
  ASSERT_TRUE(wait_for(area + " > 0")) << "Down did not scroll the results";
  keys({"Page_Down"});
  ASSERT_TRUE(wait_for(area + " > 200")) << evaluate("return " + area + ";").value_or("?");
  const std::string paged = evaluate(kRestingScroll).value_or("?");
  keys({"Up"});
  ASSERT_TRUE(wait_for(area + " < " + paged)) << evaluate("return " + area + ";").value_or("?");
  keys({"Page_Up"});
  ASSERT_TRUE(wait_for(area + " === 0")) << evaluate("return " + area + ";").value_or("?");
  EXPECT_EQ(evaluate("return document.scrollingElement.scrollTop;"), page);
}

}  // namespace
}  // namespace marzelis::testing
