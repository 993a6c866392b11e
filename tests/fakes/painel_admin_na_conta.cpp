// Stand-in until the routes are served.
#include "tests/fakes/painel_admin_na_conta.hpp"

namespace fakes {

struct PainelAdminNaConta::Estado {};

PainelAdminNaConta::PainelAdminNaConta(ServicoDeConta&, std::set<std::string>) : e_(std::make_shared<Estado>()) {}
PainelAdminNaConta::~PainelAdminNaConta() = default;
void PainelAdminNaConta::exemplos() {}

} // namespace fakes
