/*
 * Converts payment amounts from minor to major units and formats them with ICU in a locale's
 * currency style. The number of decimals depends on the currency, so the code is checked and put
 * in upper case before ICU sees it. When the code, the amount or ICU itself rules out a formatted
 * text, a simple prefix and number take its place, so callers need no error path.
 */
#include "widgets/stripe/StripeCurrency.h"

#include <unicode/ucurr.h>
#include <unicode/unum.h>

#include <QString>
#include <cctype>
#include <cmath>

#include "platform/AsciiCase.h"
#include "platform/NumberText.h"

namespace wharfside {

namespace {

bool isCurrencyCode(const std::string& code) {
    // The length check also protects currencyCodeUnits, which reads three characters
    // unconditionally. The cast below is needed because std::isalpha is undefined for negative
    // char values, such as UTF-8 bytes.
    if (code.size() != 3) return false;
    for (const char c : code)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
}

// The code in upper case as ICU's UTF-16, with its terminator.
void currencyCodeUnits(const std::string& code, UChar (&units)[4]) {
    for (std::size_t i = 0; i < 3; ++i) units[i] = static_cast<UChar>(asciiUpper(code[i]));
    units[3] = 0;
}

}  // namespace

int stripeMinorUnitDigits(const std::string& currencyCode) {
    if (!isCurrencyCode(currencyCode)) return 2;
    UChar units[4];
    currencyCodeUnits(currencyCode, units);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t digits = ucurr_getDefaultFractionDigits(units, &status);
    // An ICU failure or a digit count outside 0 to 6 counts as 2 digits, which bounds the divisor
    // in stripeMajorUnits.
    return U_SUCCESS(status) && digits >= 0 && digits <= 6 ? digits : 2;
}

double stripeMajorUnits(std::int64_t minorUnits, const std::string& currencyCode) {
    // 1250 in USD gives 12.5, 1250 in JPY stays 1250, and 1250 in BHD gives 1.25.
    return static_cast<double>(minorUnits) / std::pow(10.0, stripeMinorUnitDigits(currencyCode));
}

std::string formatStripeAmount(double amount, const std::string& currencyCode, const std::string& locale) {
    if (!isCurrencyCode(currencyCode) || !std::isfinite(amount))
        return fallbackStripeAmount(amount, currencyCode);
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_CURRENCY, nullptr, 0, locale.c_str(), nullptr, &status);
    if (U_FAILURE(status) || !format) {
        if (format) unum_close(format);
        return fallbackStripeAmount(amount, currencyCode);
    }
    UChar units[4];
    currencyCodeUnits(currencyCode, units);
    unum_setTextAttribute(format, UNUM_CURRENCY_CODE, units, 3, &status);
    UChar text[128];
    const int32_t length =
        U_SUCCESS(status) ? unum_formatDouble(format, amount, text, 128, nullptr, &status) : 0;
    // Closed before the result is examined, so that the formatter is released on success and
    // failure alike.
    unum_close(format);
    // A text of exactly 128 units fills the buffer without its terminator, which ICU reports as a
    // warning and not a failure; hence the separate length test.
    if (U_FAILURE(status) || length <= 0 || length >= 128) return fallbackStripeAmount(amount, currencyCode);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length).toStdString();
}

std::string fallbackStripeAmount(double amount, const std::string& currencyCode) {
    std::string prefix = currencyCode + " ";
    if (currencyCode == "USD") prefix = "$";
    if (currencyCode == "EUR") prefix = "€";
    if (currencyCode == "GBP") prefix = "£";
    return prefix + numberText(amount, 2);
}

}  // namespace wharfside
