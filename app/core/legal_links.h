#pragma once

#include <string_view>

class QWidget;

// Build settings of the product: set them with -DPELMAR_TERMS_URL="..." and
// the like when the pages move.
#ifndef PELMAR_TERMS_URL
#define PELMAR_TERMS_URL "https://pelmar.example/terms-and-conditions"
#endif
#ifndef PELMAR_PRIVACY_URL
#define PELMAR_PRIVACY_URL "https://pelmar.example/privacy-policy"
#endif
#ifndef PELMAR_ACCOUNT_DELETION_URL
#define PELMAR_ACCOUNT_DELETION_URL "https://pelmar.example/account-deletion-request"
#endif

// The outside pages the user can open: the terms, the privacy policy and the
// form on which an owner asks for the account to be deleted.
class LegalLinks
{
public:
    static constexpr std::string_view termsAndConditions = PELMAR_TERMS_URL;
    static constexpr std::string_view privacyPolicy = PELMAR_PRIVACY_URL;
    static constexpr std::string_view accountDeletion = PELMAR_ACCOUNT_DELETION_URL;

    // Opens the address in the external browser and returns whether that
    // worked. Only an absolute http or https address with a host is opened.
    // Shows nothing: the caller tells the user. Built with the Qt part
    // (services/shell/legal_links_opener.cpp).
    static bool openInBrowser(std::string_view address);

    // openInBrowser for a screen: when it fails and the context is still
    // shown, a snack bar says so. Built with the widgets
    // (components/legal_link_opening.cpp).
    static bool open(QWidget* context, std::string_view address);
};
