#pragma once
// The attempts by which a picture or medium reaches its file, shared by the product pictures and
// the description media. Every attempt writes a temporary file of its own beside the target, which
// is renamed over the target only when bytes came: two workers that reach the same address at once
// never write one file together, and a reader never sees half a file.
#include <string>

namespace qm {

class HttpRequest;

// Fetches `address` into `target`:
// 1. a target that already holds a whole picture (isWholePicture) is left as it is;
// 2. a missing or empty target: downloadByMode, then downloadBySwitch, then `plainAttempts` times
//    downloadPlain, each only while nothing has come;
// 3. when what is there is still not whole: downloadBySwitch from the address + "?99", and when
//    that brings nothing, downloadPlain from it.
// What came replaces the target; an attempt that brings nothing never empties a file already there.
void downloadIntoPlace(const HttpRequest& http, const std::string& address, const std::string& target,
                       int plainAttempts);

// Renames `temporary` over `target`; the temporary file is removed when that fails. False then.
bool moveIntoPlace(const std::string& temporary, const std::string& target);

}  // namespace qm
