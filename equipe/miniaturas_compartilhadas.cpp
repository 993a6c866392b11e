#include "equipe/miniaturas_compartilhadas.hpp"

#include "data/registros/acao_da_ia.hpp"

namespace zerezi {

// Placeholders until the publisher lands: nothing leaves.
struct MiniaturasCompartilhadas::Estado {
  bool fechado = false;
};

MiniaturasCompartilhadas::MiniaturasCompartilhadas(std::string, std::string, std::function<bool()>, std::string,
                                                   std::string, std::vector<std::string>,
                                                   std::function<base::Tarefa<std::optional<std::string>>(std::string)>)
    : e_(std::make_shared<Estado>()) {}
MiniaturasCompartilhadas::~MiniaturasCompartilhadas() = default;
base::Tarefa<std::vector<nlohmann::ordered_json>> MiniaturasCompartilhadas::acoes(std::vector<AcaoDaIa>) {
  co_return {};
}
void MiniaturasCompartilhadas::fechar() { e_->fechado = true; }
bool MiniaturasCompartilhadas::fechado() const { return e_->fechado; }

namespace miniaturas_compartilhadas {
std::vector<nlohmann::ordered_json> limparAcoesCompartilhadas(const std::vector<nlohmann::ordered_json>&,
                                                              const std::string&) {
  return {};
}
nlohmann::ordered_json limparAcaoCompartilhada(const nlohmann::ordered_json& acao, const std::string&,
                                               const std::set<std::string>&) {
  nlohmann::ordered_json c = acao;
  if (c.is_object()) c.erase("midias");
  return c;
}
bool ehMidiaCompartilhada(std::string_view) { return false; }
std::optional<std::string> enderecoDaMidiaCompartilhada(std::string_view, std::string_view) { return std::nullopt; }
base::Tarefa<std::optional<LeituraDaMidia>> resolverMidiaCompartilhada(std::string) { co_return std::nullopt; }
base::Tarefa<std::optional<std::string>> baixarMidiaCompartilhada(std::string) { co_return std::nullopt; }
std::optional<std::string> mimeDoRaster(std::string_view) { return std::nullopt; }
} // namespace miniaturas_compartilhadas

} // namespace zerezi
