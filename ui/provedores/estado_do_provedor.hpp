#pragma once
// How a provider is reached, and what its card lists of its models.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

class ProviderProfile;

enum class EstadoDoProvedor { conectado, contaOficial, chavePropria, local };

namespace cartao_provedor {

// `daCasa`: the profile is the maker's own provider.
EstadoDoProvedor estadoDoProvedor(const ProviderProfile& perfil, bool daCasa);
std::string rotuloDoEstadoDoProvedor(EstadoDoProvedor estado);
std::uint32_t corDoEstado(EstadoDoProvedor estado); // 0xRRGGBB
std::string_view iconeDoEstado(EstadoDoProvedor estado);

// The chips of the card: the default model first when it is active, then the
// others in order, at most four; `alem` counts the active models left out.
struct ChipsDoCartao {
  std::vector<std::string> modelos;
  bool primeiroEhPadrao = false;
  std::size_t alem = 0;
};
ChipsDoCartao chipsDoCartao(const std::vector<std::string>& ativos, const std::string& padrao);

// "Nenhum modelo carregado ainda." without models, else "Modelos ativos · 3/10".
std::string resumoDosModelos(const ProviderProfile& perfil, std::size_t ativos);

} // namespace cartao_provedor

} // namespace zerezi
