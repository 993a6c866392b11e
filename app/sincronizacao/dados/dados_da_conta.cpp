#include "app/estado/familias/dados_da_conta.hpp"

#include "app/sincronizacao/dados/dados_da_conta_privado.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

ErroDoPlano::ErroDoPlano(const char* texto) : std::runtime_error(t(texto)) {}

DadosDaConta::DadosDaConta() : internos_(std::make_unique<Internos>()) {}
DadosDaConta::~DadosDaConta() = default;

} // namespace zerezi
