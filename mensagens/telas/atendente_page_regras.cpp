#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/telas/atendente_page.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace atendente_page_regras_detalhe {

using Json = nlohmann::ordered_json;

const Json& campo(const Json& o, const char* chave) {
  static const Json nada;
  if (!o.is_object()) return nada;
  auto it = o.find(chave);
  return it == o.end() ? nada : *it;
}

std::string comoTexto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

bool verdadeiro(const Json& v) { return v.is_boolean() && v.get<bool>(); }
bool listaCheia(const Json& v) { return v.is_array() && !v.empty(); }

std::string juntar(const std::vector<std::string>& partes, std::string_view entre) {
  std::string r;
  for (const auto& p : partes) {
    if (p.empty()) continue;
    if (!r.empty()) r += entre;
    r += p;
  }
  return r;
}

std::string listaEmTexto(const Json& lista) {
  std::vector<std::string> v;
  for (const auto& x : lista) v.push_back(comoTexto(x));
  return juntar(v, ", ");
}

} // namespace atendente_page_regras_detalhe

std::string atendente_page::resumoDoEscopo(const ValorJson& valor) {
  using namespace atendente_page_regras_detalhe;
  const Json& escopo = valor.json();
  if (!escopo.is_object()) return {};
  std::vector<std::string> partes;
  const std::string conversas = comoTexto(campo(escopo, "conversas"));
  const Json& lista = campo(escopo, "lista");
  const std::string quantas = std::to_string(lista.is_array() ? lista.size() : 0);
  if (conversas == "escolhidas") partes.push_back(std::string(t("só")) + " " + quantas + " " + t("conversas"));
  if (conversas == "exceto") partes.push_back(std::string(t("exceto")) + " " + quantas + " " + t("conversas"));
  if (verdadeiro(campo(escopo, "so_novos"))) partes.push_back(t("só contatos novos"));
  if (const Json& e = campo(escopo, "etiquetas"); listaCheia(e))
    partes.push_back(std::string(t("etiquetas")) + ": " + listaEmTexto(e));
  if (verdadeiro(campo(campo(escopo, "horario"), "ligado"))) partes.push_back(t("só fora do expediente"));
  if (const Json& c = campo(escopo, "canais"); listaCheia(c))
    partes.push_back(std::string(t("canais")) + ": " + listaEmTexto(c));
  return juntar(partes, ", ");
}

std::string atendente_page::subtituloDoAgente(const ValorJson& valor) {
  using namespace atendente_page_regras_detalhe;
  const Json& a = valor.json();
  std::vector<std::string> partes;
  partes.push_back(comoTexto(campo(a, "tom")));
  const Json& aprendizados = campo(a, "aprendizados");
  partes.push_back(std::to_string(aprendizados.is_array() ? aprendizados.size() : 0) + " " + t("aprendizados"));
  if (listaCheia(campo(a, "mcps")) || listaCheia(campo(a, "conectores"))) partes.push_back(t("com ferramentas"));
  if (!verdadeiro(campo(a, "tem_informacao"))) partes.push_back(t("sem informações: passa tudo para você"));
  return juntar(partes, " · ");
}

atendente_page::CartaoDeModo atendente_page::cartaoDeModo(const std::optional<ValorJson>& config, std::string_view prefixo, bool padraoDaCaixa,
                          const AtendenteEstado& atendente) {
  using namespace atendente_page_regras_detalhe;
  atendente_page::CartaoDeModo c;
  const Json& s = config ? config->json() : Json();
  if (padraoDaCaixa)
    c.modo = "padrao";
  else if (const Json& m = campo(s, "modo"); !m.is_null())
    c.modo = comoTexto(m);
  else
    c.modo = "desligado";
  c.icone = c.modo == "automatico" ? "applications-science-symbolic"
            : c.modo == "sugerir"  ? "document-edit-symbolic"
            : c.modo == "padrao"   ? "go-jump-symbolic"
                                   : "action-unavailable-symbolic";
  const bool age = c.modo != "desligado" && c.modo != "padrao";
  std::vector<std::string> partes{std::string(prefixo), rotuloDoModo(c.modo)};
  if (age) {
    if (auto agente = atendente.agente(comoTexto(campo(s, "agente"))))
      partes.push_back(std::string(t("Agente")) + ": " + comoTexto(campo(agente->json(), "nome")));
    partes.push_back(resumoDoEscopo(ValorJson(campo(s, "escopo"))));
  }
  c.subtitulo = juntar(partes, " · ");
  return c;
}

std::string atendente_page::tituloDaCaixa(const ContaMensageiro& conta) { return conta.canalNome() + " · " + conta.apelido(); }

bool atendente_page::podeAprovar(const ValorJson& proposta, const std::vector<ValorJson>& agentes,
                 const std::vector<ContaMensageiro>& contas) {
  using namespace atendente_page_regras_detalhe;
  const std::string agente = comoTexto(campo(proposta.json(), "agente"));
  if (!agente.empty())
    for (const auto& a : agentes)
      if (comoTexto(campo(a.json(), "id")) == agente) return true;
  const std::string conta = comoTexto(campo(proposta.json(), "conta"));
  for (const auto& c : contas)
    if (c.id() == conta) return c.papel() == "dono" || c.papel() == "administrar";
  return false;
}

} // namespace zerezi
