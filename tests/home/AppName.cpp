// The application's name as the application sets it, so that titles and the header read as in the
// application and not as the test program's file name.
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class ApplicationName : public ::testing::Environment {
public:
    void SetUp() override { QCoreApplication::setApplicationName(QStringLiteral("Kavrel Nembor")); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ApplicationName);

} // namespace
