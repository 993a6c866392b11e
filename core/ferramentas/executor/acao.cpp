#include "core/ferramentas/executor/acao.hpp"

#include <charconv>

namespace zerezi {

Acao Acao::com(std::string nome, bool ok, std::string rotulo, std::string texto, std::string detalhe) {
  Acao a;
  a.nome = std::move(nome);
  a.ok = ok;
  a.rotulo = std::move(rotulo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

Acao Acao::falha(std::string nome, std::string rotulo, std::string texto, std::string detalhe) {
  return com(std::move(nome), false, std::move(rotulo), std::move(texto), std::move(detalhe));
}

std::string Acao::diferenca() const {
  if (!adicionadas) return {};
  return "+" + std::to_string(*adicionadas) + " -" + std::to_string(removidas.value_or(0));
}

RespostaFerramenta Acao::paraOModelo(const std::string& id) const {
  RespostaFerramenta r;
  r.midias = midias;
  r.id = id;
  r.nome = nome;
  r.ok = ok;
  r.texto = texto;
  r.rotulo = rotulo;
  r.detalhe = detalhe;
  r.diferenca = diferenca();
  r.diff = diff;
  r.imagens = imagens;
  return r;
}

Acao Acao::deResposta(const RespostaFerramenta& r) {
  Acao a;
  a.midias = r.midias;
  a.nome = r.nome;
  a.rotulo = r.rotulo;
  a.detalhe = r.detalhe;
  a.ok = r.ok;
  a.texto = r.texto;
  a.diff = r.diff;
  a.imagens = r.imagens;
  // "+A -R" back into its two counts; anything else keeps none.
  const std::string& d = r.diferenca;
  const auto espaco = d.find(" -");
  if (d.size() > 1 && d[0] == '+' && espaco != std::string::npos) {
    int mais = 0;
    int menos = 0;
    const char* fim = d.data() + d.size();
    const auto a1 = std::from_chars(d.data() + 1, d.data() + espaco, mais);
    const auto a2 = std::from_chars(d.data() + espaco + 2, fim, menos);
    if (a1.ec == std::errc() && a1.ptr == d.data() + espaco && a2.ec == std::errc() && a2.ptr == fim) {
      a.adicionadas = mais;
      a.removidas = menos;
    }
  }
  return a;
}

} // namespace zerezi
