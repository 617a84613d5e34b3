#pragma once

#include <QString>

#include "platform/Date.h"

namespace wharfside {

// How far a date lies from `now`, in the largest whole unit that is not zero and spelled out in
// full: "2 hours ago", "in 3 days", "1 week ago". Years and months are counted on the local
// calendar, the smaller units in elapsed time; parts of a unit are dropped, so 119 minutes ago is
// "1 hour ago". The same moment is "in 0 seconds".
QString relativeDateFullText(Date date, Date now);
// The same amount with the units shortened where they have a short form: "2 hr. ago", "5 min. ago",
// "in 3 days", "1 wk. ago", "1 mo. ago", "1 yr. ago", "10 sec. ago".
QString relativeDateAbbreviatedText(Date date, Date now);

}  // namespace wharfside
