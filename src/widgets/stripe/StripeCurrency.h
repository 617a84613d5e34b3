#pragma once

#include <cstdint>
#include <string>

namespace wharfside {

// Digits of a currency's minor unit as ICU knows them (USD 2, JPY 0, BHD 3); 2 for a code that is
// not three ASCII letters.
int stripeMinorUnitDigits(const std::string& currencyCode);
// An amount in minor units (as the payment service sends it) in the currency's major units.
double stripeMajorUnits(std::int64_t minorUnits, const std::string& currencyCode);

// The amount in the currency style of the locale ("en_US", "de_DE"): "€12.50" for 12.5 EUR in
// en_US. Where the formatter gives no text, the fallback below.
std::string formatStripeAmount(double amount, const std::string& currencyCode, const std::string& locale);
// "$", "€" or "£" for USD, EUR and GBP, else the code and a space, then the amount with two decimals.
std::string fallbackStripeAmount(double amount, const std::string& currencyCode);

}  // namespace wharfside
