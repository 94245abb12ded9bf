#pragma once
// The account check of the property download: a sign-in at the marketplace's sign-in address.
// The password travels only over https, in the body of the request, and is never logged, stored
// or shown.
#include <string>

namespace qm {

// True when the sign-in at `signInAddress` answers with a 2xx status. An address that is empty
// or not https fails at once, with nothing sent. The server's certificate is checked against the
// system's authorities, or against `trustedCertificates` (a PEM file) when given.
bool signInAccepted(const std::string& signInAddress, const std::string& user, const std::string& password,
                    const std::string& trustedCertificates = {});

}  // namespace qm
