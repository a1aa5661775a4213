#pragma once
// How a command ended, as the dispatcher and the hosts need to know it: run
// to its end, stopped by the user at a dialog, or refused or failed with the
// reason the user was shown. Every command returns one; the dispatcher turns
// it into the last status text, the command line into its exit status.
#include <string>
#include <utility>

#include "host/host.hpp"

namespace vialtrak {

class Outcome {
 public:
  enum class Kind : unsigned char { Completed, Cancelled, Failed };

  static Outcome Completed() { return Outcome(Kind::Completed, {}); }
  // The user closed a dialog without an answer, or declined to go on.
  static Outcome Cancelled() { return Outcome(Kind::Cancelled, {}); }
  // `reason` is what the user was told; it may be empty.
  static Outcome Failed(std::string reason) { return Outcome(Kind::Failed, std::move(reason)); }

  Kind Ending() const { return kind_; }
  bool IsCompleted() const { return kind_ == Kind::Completed; }
  const std::string& Reason() const { return reason_; }

 private:
  Outcome(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}
  Kind kind_;
  std::string reason_;
};

// A refusal as the user sees it: the reason in a message box (with the
// application title unless `title` is given), and the command has failed.
[[nodiscard]] inline Outcome Refuse(host::Host& host, const std::string& reason, const std::string& title = {}) {
  host.MsgBox(reason, host::MsgButtons::Ok, title);
  return Outcome::Failed(reason);
}

}  // namespace vialtrak
