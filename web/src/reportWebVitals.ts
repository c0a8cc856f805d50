import type { Metric } from "web-vitals";

export type ReportHandler = (metric: Metric) => void;

// The metrics script is a chunk of its own, fetched only when someone asks
// for the figures; without a handler nothing is loaded. Interaction to next
// paint stands in for the first input delay, which the library no longer has.
export default function reportWebVitals(onPerfEntry?: ReportHandler): void {
  if (typeof onPerfEntry !== "function") return;
  void import("web-vitals").then(({ onCLS, onINP, onFCP, onLCP, onTTFB }) => {
    onCLS(onPerfEntry);
    onINP(onPerfEntry);
    onFCP(onPerfEntry);
    onLCP(onPerfEntry);
    onTTFB(onPerfEntry);
  });
}
