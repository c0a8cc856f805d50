// The program's app scheme on standard input and output, for the page's
// browser tests: their web server hands each request on and sends back what
// the program would answer, from the compiled-in table and with the
// program's policy.
//
// Input: one request target a line ("/static/js/main.1234abcd.js?v=1"),
// taken as the URI of the app origin followed by it. Output, in request
// order: "answer <length> <content type>\n" and the body, or
// "failure <length>\n" and the failure's message. The fallback line goes to
// standard error, as in the program.
//
// Usage: scheme-answers

#include <iostream>
#include <string>
#include <string_view>
#include <variant>

#include "core/app_origin.h"
#include "core/app_scheme_answer.h"
#include "core/asset_table.h"
#include "core/line_sink.h"

int main() {
  std::ios::sync_with_stdio(false);
  std::string target;
  while (std::getline(std::cin, target)) {
    const std::string uri = std::string(marzelis::kAppOrigin) + target;
    const marzelis::SchemeAnswer answer = marzelis::answer_app_request(
        marzelis::page_assets(), marzelis::kAppPolicy, uri, marzelis::write_to_stderr);
    if (const auto* response = std::get_if<marzelis::SchemeResponse>(&answer)) {
      std::cout << "answer " << response->body.size() << ' ' << response->content_type << '\n'
                << response->body;
    } else {
      const std::string_view message = std::get<marzelis::SchemeFailure>(answer).message;
      std::cout << "failure " << message.size() << '\n' << message;
    }
    std::cout.flush();
  }
  return 0;
}
