/*
 * Takes the dashboard host from a build macro and leaves other fields default.
 */
#include "IntegrationsServices.h"

namespace wharfside {

IntegrationsServices IntegrationsServices::standard() {
    IntegrationsServices services;
    services.stripeDashboardHost = WHARFSIDE_STRIPE_DASHBOARD_HOST;
    return services;
}

}  // namespace wharfside
