#include "equipe/midias_da_conversa.hpp"

#include <algorithm>

#include "base/regex.hpp"

namespace zerezi {

namespace midias_da_conversa_detalhe {

const base::Regex& padraoDoLink() {
  static const base::Regex r(R"(https?://[^\s<>()\[\]"]+)");
  return r;
}

// A sentence's closing marks are not part of the address.
std::string semPontuacaoFinal(std::string link) {
  while (!link.empty() && std::string_view(".,;:!?").find(link.back()) != std::string_view::npos) link.pop_back();
  return link;
}

} // namespace midias_da_conversa_detalhe

MidiasDaConversa MidiasDaConversa::de(const std::vector<EntradaDeMidias>& mensagens) {
  namespace d = midias_da_conversa_detalhe;
  MidiasDaConversa r;
  for (auto m = mensagens.rbegin(); m != mensagens.rend(); ++m) {
    if (m->anexos.is_array()) {
      for (const auto& anexo : m->anexos) {
        const auto tipo = anexo.is_object() ? anexo.find("tipo") : anexo.end();
        const bool imagem = anexo.is_object() && tipo != anexo.end() && tipo->is_string() &&
                            tipo->get_ref<const std::string&>().starts_with("image/");
        (imagem ? r.imagens : r.arquivos).push_back(anexo);
      }
    }
    for (const auto& achado : d::padraoDoLink().todas(m->texto)) {
      std::string link = d::semPontuacaoFinal(achado.texto());
      if (link.empty() || std::find(r.links.begin(), r.links.end(), link) != r.links.end()) continue;
      r.links.push_back(std::move(link));
    }
  }
  return r;
}

} // namespace zerezi
