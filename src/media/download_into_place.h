#pragma once
// The attempts by which a picture or medium reaches its file, shared by the product pictures and
// the description media. The attempts write one temporary file beside the target (a retry one
// more), which is renamed over the target only when bytes came, once: two workers that reach the same address at once
// never write one file together, and a reader never sees half a file.
#include <string>

namespace qm {

class HttpRequest;

// What a target holds once its download is over.
struct Placement {
  enum class State {
    Whole,        // the target holds the whole file
    NothingCame,  // nothing usable came (the target is missing, or still cut short)
    NotWritten,   // bytes came, but the disk refused them
  };
  State state = State::NothingCame;
  int error = 0;  // NotWritten: the system's error number

  bool whole() const { return state == State::Whole; }
};

// What a download must bring to count: any bytes, or a picture (bytes that begin as one; see
// startsAsPicture). A picture is whole by its kind (holdsWholePicture); anything else by the
// target's name (isWholePicture).
enum class Expected { AnyMedium, Picture };

// Fetches `address` into `target`:
// 1. a target that already holds a whole file is left as it is;
// 2. a target without what is expected: downloadByMode, then downloadBySwitch, then
//    `plainAttempts` times downloadPlain, each only while nothing has come;
// 3. when what is there is still not whole: downloadBySwitch from the address + "?99", and when
//    that brings nothing, downloadPlain from it.
// What came replaces the target; an attempt that brings nothing never empties a file already there.
Placement downloadIntoPlace(const HttpRequest& http, const std::string& address, const std::string& target,
                            int plainAttempts, Expected expected = Expected::AnyMedium);

// The address a download goes to: one without scheme ("//host/...") is fetched over http.
std::string fetchableAddress(const std::string& address);

}  // namespace qm
