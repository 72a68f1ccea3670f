// Progress of a long computation on standard error, and Ctrl-C as a request to stop it. The
// drawing layer reports the estimated fraction done now and then; the bar shows it and answers
// "stop" once Ctrl-C was pressed.
#pragma once

#include <chrono>

namespace vislin {

// Installs the Ctrl-C handler: the first Ctrl-C asks for a stop, a second one ends the program.
void CatchInterrupt();
// Whether Ctrl-C was pressed.
bool Interrupted();
// Makes Interrupted() true, as Ctrl-C does (for tests of the break path).
void RequestInterrupt();
// Forgets an earlier Ctrl-C.
void ClearInterrupt();

// The progress bar of one computation, fed with TDrawOptions::progress. It appears only after half
// a second, and then ends with a line at 100 % or, after a stop, with the time it ran.
class TProgressBar {
 public:
  // show turns the bar on (only sensible on a terminal).
  explicit TProgressBar(bool show) : show_(show) {}
  // Whether the bar is on.
  bool Shown() const { return show_; }
  // The layer's progress callback: returns whether to stop.
  bool Update(double fraction);
  // Ends a bar that was drawn with the line of a stopped computation.
  void Stopped();

 private:
  void Draw(double fraction, double seconds);
  double Seconds() const;

  bool show_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace vislin
