// Stand-in until the routes are served.
#include "tests/fakes/analytics_na_conta.hpp"

namespace fakes {

struct AnalyticsNaConta::Estado {};

AnalyticsNaConta::AnalyticsNaConta(ServicoDeConta&, std::set<std::string>) : e_(std::make_shared<Estado>()) {}
AnalyticsNaConta::~AnalyticsNaConta() = default;
void AnalyticsNaConta::exemplos() {}

} // namespace fakes
