#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/telas/atendimento_page.hpp"
#include "textos/idioma.hpp"

namespace zerezi::atendimento_page {

namespace {

std::string texto(const nlohmann::ordered_json& j, const char* chave) {
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

std::string rotuloDaCaixa(const ContaMensageiro& conta) {
  std::string r = conta.origem();
  if (!r.empty()) return r;
  return Idioma::texto(conta.canal() == "site" ? std::string("Chat do site") : conta.canalNome());
}

std::vector<ModeloDeMensagem> modelosDaCampanha(const std::vector<ModeloDeMensagem>& modelos) {
  std::vector<ModeloDeMensagem> r;
  for (const auto& m : modelos)
    if (m.aprovado() && variaveisDoModelo(m.texto()).empty() && m.cabecalho().empty()) r.push_back(m);
  return r;
}

std::string assinaturaDaCampanha(const ModeloDeMensagem& modelo, const std::vector<std::string>& contatos) {
  std::vector<std::string> ids = contatos;
  std::sort(ids.begin(), ids.end());
  std::string r = modelo.nome() + "|" + modelo.idioma() + "|";
  for (std::size_t i = 0; i < ids.size(); ++i) r += (i ? "," : "") + ids[i];
  return r;
}

bool artigoAtende(const nlohmann::ordered_json& artigo, std::string_view busca) {
  const std::string alvo = base::minusculas(texto(artigo, "nome") + " " + texto(artigo, "texto"));
  return alvo.find(base::minusculas(busca)) != std::string::npos;
}

std::string subtituloDoItem(std::string_view tipo, const nlohmann::ordered_json& item, std::string_view idioma) {
  if (tipo == "respostas") return "/" + texto(item, "atalho") + " · " + texto(item, "texto");
  if (tipo == "macros") {
    std::string r;
    auto it = item.is_object() ? item.find("acoes") : item.end();
    if (item.is_object() && it != item.end() && it->is_array())
      for (const auto& a : *it) {
        if (!a.is_object()) continue;
        const std::string t = texto(a, "tipo");
        const char* nome = t == "etiquetar"   ? "Etiquetar"
                           : t == "atribuir"  ? "Atribuir"
                           : t == "responder" ? "Responder"
                                              : "Resolver";
        r += (r.empty() ? "" : " → ") + textoAtendimento(nome, idioma);
      }
    return r;
  }
  if (tipo == "artigos") {
    auto it = item.is_object() ? item.find("publicado") : item.end();
    const bool publicado = item.is_object() && it != item.end() && it->is_boolean() && it->get<bool>();
    return textoAtendimento(publicado ? "Publicado" : "Rascunho", idioma);
  }
  return texto(item, "cor");
}

std::vector<std::string> semRepeticao(const std::vector<std::string>& partes) {
  std::vector<std::string> r;
  for (const auto& p : partes)
    if (std::find(r.begin(), r.end(), p) == r.end()) r.push_back(p);
  return r;
}

} // namespace zerezi::atendimento_page
