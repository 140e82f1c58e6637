// The program's identity texts are what captions and profiles rely on.
#include "core/identity.h"

#include <gtest/gtest.h>

TEST(Identity, TitleIsNameAndVersion)
{
    EXPECT_EQ(varnello::kAppTitle.toStdString(), "Varnello 1.3");
    EXPECT_EQ(varnello::kAppTitle, varnello::kProductName + " " + varnello::kProductVersion);
}
