#include "app/sincronizacao/dados_da_conta.hpp"

#include "app/sincronizacao/dados_da_conta_privado.hpp"
#include "app/textos/idioma.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

ErroDoPlano::ErroDoPlano(const char* texto) : std::runtime_error(t(texto)) {}

DadosDaConta::DadosDaConta() : internos_(std::make_unique<Internos>()) {}
DadosDaConta::~DadosDaConta() = default;

} // namespace zerezi
