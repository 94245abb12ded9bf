/*
 * Posts the user and password as a form over https and reduces the answer to yes or no. A transfer
 * that did not complete counts as a refusal, whatever status had arrived.
 */
#include "net/account_sign_in.h"

#include "net/curl_transfer.h"
#include "textutil/encoding.h"
#include "textutil/percent_encoding.h"

namespace qm {
namespace {

constexpr long kSignInLimitMs = 30000;

bool statusIsSuccess(const std::string& headerBlock) {
  // "HTTP/1.1 200 OK": the three digits after the first blank.
  const auto blank = headerBlock.find(' ');
  return blank != std::string::npos && headerBlock.size() > blank + 1 && headerBlock[blank + 1] == '2';
}

}  // namespace

bool signInAccepted(const std::string& signInAddress, const std::string& user, const std::string& password,
                    const std::string& trustedCertificates) {
  // Tested before the request is built, in any letter case; httpsOnly below then holds the same
  // rule for every redirect.
  if (asciiLower(signInAddress.substr(0, 8)) != "https://") return false;
  TransferRequest request;
  request.url = signInAddress;
  request.httpsOnly = true;
  request.trustedCertificates = trustedCertificates;
  // Encoding keeps a "&" or "=" inside the password from splitting the form.
  request.formBody = "username=" + percentEncode(user) + "&password=" + percentEncode(password);
  request.connectMs = kSignInLimitMs;
  request.totalMs = kSignInLimitMs;
  const TransferResult result = performTransfer(request);
  return result.completed && statusIsSuccess(result.headerBlock);
}

}  // namespace qm
