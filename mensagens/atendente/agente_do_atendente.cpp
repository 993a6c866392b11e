#include "mensagens/atendente/agente_do_atendente.hpp"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"

namespace zerezi {

namespace agente_do_atendente_detalhe {

using Json = nlohmann::ordered_json;

struct Descritor {
  const char* chave;
  const char* rotulo;
  const char* ajuda;
};

constexpr Descritor kNegocio[] = {
    {"o_que_vende", "O que vende", "Produtos e serviços, com o que diferencia o seu negócio."},
    {"precos", "Preços", "Preços, taxas e formas de pagamento."},
    {"horarios", "Horários", "Dias e horários de atendimento."},
    {"endereco", "Endereço", "Endereço, como chegar, entrega e retirada."},
    {"politicas", "Políticas", "Troca, devolução, garantia, prazos."},
    {"outras", "Outras informações", "Qualquer coisa que o cliente costuma perguntar."},
};

constexpr Descritor kRegras[] = {
    {"pode", "Pode", "O que a IA pode fazer ou prometer."},
    {"nao_pode", "Não pode", "O que a IA nunca deve prometer ou dizer."},
    {"descontos", "Descontos", "Quando e quanto de desconto pode oferecer (ou nunca)."},
    {"limites", "Limites", "Valores, prazos ou casos que precisam de uma pessoa."},
};

template <std::size_t N>
std::vector<CampoDoAgente> campos(const Descritor (&tabela)[N]) {
  std::vector<CampoDoAgente> r;
  r.reserve(N);
  for (const auto& d : tabela) r.push_back({d.chave, t(d.rotulo), t(d.ajuda)});
  return r;
}

template <std::size_t N>
std::vector<TextoDoCampo> vazios(const Descritor (&tabela)[N]) {
  std::vector<TextoDoCampo> r;
  r.reserve(N);
  for (const auto& d : tabela) r.push_back({d.chave, {}});
  return r;
}

std::string comoTexto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  return v.dump();
}

const Json* membro(const Json& obj, const char* chave) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(chave);
  return it == obj.end() ? nullptr : &*it;
}

std::string textoDe(const Json& obj, const char* chave) {
  const Json* v = membro(obj, chave);
  return v ? comoTexto(*v) : std::string();
}

std::vector<ValorJson> objetosDe(const Json& obj, const char* chave) {
  std::vector<ValorJson> r;
  const Json* lista = membro(obj, chave);
  if (lista && lista->is_array())
    for (const auto& e : *lista)
      if (e.is_object()) r.emplace_back(e);
  return r;
}

std::vector<std::string> textosDe(const Json* lista) {
  std::vector<std::string> r;
  if (lista && lista->is_array())
    for (const auto& e : *lista) r.push_back(comoTexto(e));
  return r;
}

void lerCampos(const Json& obj, const char* chave, std::vector<TextoDoCampo>& campos) {
  const Json* mapa = membro(obj, chave);
  for (auto& c : campos) c.texto = mapa ? textoDe(*mapa, c.chave.c_str()) : std::string();
}

Json camposComoObjeto(const std::vector<TextoDoCampo>& campos) {
  Json r = Json::object();
  for (const auto& c : campos) r[c.chave] = aparadoDoAgente(c.texto);
  return r;
}

bool emBranco(std::string_view texto) { return aparadoDoAgente(texto).empty(); }

} // namespace agente_do_atendente_detalhe

namespace agd = agente_do_atendente_detalhe;

std::vector<CampoDoAgente> camposDoNegocio() { return agd::campos(agd::kNegocio); }
std::vector<CampoDoAgente> camposDasRegras() { return agd::campos(agd::kRegras); }

std::string aparadoDoAgente(std::string_view texto) {
  constexpr std::string_view kBrancos = " \t\n\r\f\v";
  const auto inicio = texto.find_first_not_of(kBrancos);
  if (inicio == std::string_view::npos) return {};
  const auto fim = texto.find_last_not_of(kBrancos);
  return std::string(texto.substr(inicio, fim - inicio + 1));
}

ConjuntoEmOrdem::ConjuntoEmOrdem(std::vector<std::string> itens) {
  for (auto& i : itens) inserir(std::move(i));
}

bool ConjuntoEmOrdem::contem(std::string_view item) const {
  return std::find(itens_.begin(), itens_.end(), item) != itens_.end();
}

bool ConjuntoEmOrdem::inserir(std::string item) {
  if (contem(item)) return false;
  itens_.push_back(std::move(item));
  return true;
}

bool ConjuntoEmOrdem::remover(std::string_view item) {
  auto it = std::find(itens_.begin(), itens_.end(), item);
  if (it == itens_.end()) return false;
  itens_.erase(it);
  return true;
}

void ConjuntoEmOrdem::marcar(std::string item, bool ligado) {
  if (ligado)
    inserir(std::move(item));
  else
    remover(item);
}

AgenteDoAtendente::AgenteDoAtendente() : negocio(agd::vazios(agd::kNegocio)), regras(agd::vazios(agd::kRegras)) {}

AgenteDoAtendente AgenteDoAtendente::de(const ValorJson& registro) {
  const auto& r = registro.json();
  AgenteDoAtendente a;
  if (const auto* id = agd::membro(r, "id"); id && !id->is_null()) a.id = agd::comoTexto(*id);
  a.nome = agd::textoDe(r, "nome");
  a.tom = agd::textoDe(r, "tom");
  a.mensagemPassagem = agd::textoDe(r, "mensagem_passagem");
  if (auto idioma = agd::textoDe(r, "idioma"); !idioma.empty()) a.idioma = std::move(idioma);
  agd::lerCampos(r, "negocio", a.negocio);
  agd::lerCampos(r, "regras", a.regras);
  for (const auto& par : agd::objetosDe(r, "faq"))
    a.faq.push_back({agd::textoDe(par.json(), "p"), agd::textoDe(par.json(), "r")});
  a.arquivos = agd::objetosDe(r, "arquivos");
  if (const auto* passar = agd::membro(r, "passar")) {
    a.quando = agd::textoDe(*passar, "quando");
    a.palavras = agd::textosDe(agd::membro(*passar, "palavras"));
  }
  a.conectores = ConjuntoEmOrdem(agd::textosDe(agd::membro(r, "conectores")));
  a.escrita = ConjuntoEmOrdem(agd::textosDe(agd::membro(r, "escrita")));
  a.conectorFerramentas = ConjuntoEmOrdem(agd::textosDe(agd::membro(r, "conector_ferramentas")));
  a.mcps = agd::objetosDe(r, "mcps");
  return a;
}

ValorJson AgenteDoAtendente::corpo() const {
  agd::Json c = agd::Json::object();
  c["nome"] = aparadoDoAgente(nome);
  c["tom"] = aparadoDoAgente(tom);
  c["idioma"] = idioma;
  c["mensagem_passagem"] = aparadoDoAgente(mensagemPassagem);
  c["negocio"] = agd::camposComoObjeto(negocio);
  c["regras"] = agd::camposComoObjeto(regras);
  auto faqs = agd::Json::array();
  for (const auto& par : faq) {
    auto p = aparadoDoAgente(par.p);
    auto resposta = aparadoDoAgente(par.r);
    if (!p.empty() && !resposta.empty()) faqs.push_back({{"p", std::move(p)}, {"r", std::move(resposta)}});
  }
  c["faq"] = std::move(faqs);
  auto lista = agd::Json::array();
  for (const auto& arquivo : arquivos) lista.push_back(arquivo.json());
  c["arquivos"] = std::move(lista);
  c["passar"] = {{"quando", aparadoDoAgente(quando)}, {"palavras", palavras}};
  c["conectores"] = conectores.itens();
  c["escrita"] = escrita.itens();
  c["conector_ferramentas"] = conectorFerramentas.itens();
  return ValorJson(std::move(c));
}

bool AgenteDoAtendente::temInformacao() const {
  for (const auto& c : negocio)
    if (!agd::emBranco(c.texto)) return true;
  for (const auto& par : faq)
    if (!agd::emBranco(par.r)) return true;
  return !arquivos.empty() || !conectores.empty() || !mcps.empty();
}

std::string AgenteDoAtendente::textoDoCampo(std::string_view chave) const {
  for (const auto* lista : {&negocio, &regras})
    for (const auto& c : *lista)
      if (c.chave == chave) return c.texto;
  return {};
}

void AgenteDoAtendente::definirCampo(std::string_view chave, std::string texto) {
  for (auto* lista : {&negocio, &regras})
    for (auto& c : *lista)
      if (c.chave == chave) {
        c.texto = std::move(texto);
        return;
      }
}

void AgenteDoAtendente::adicionarMcp(ValorJson mcp) {
  if (mcp.json().is_object()) mcps.push_back(std::move(mcp));
}

void AgenteDoAtendente::removerMcp(std::string_view mcpId) {
  std::erase_if(mcps, [mcpId](const ValorJson& m) { return agd::textoDe(m.json(), "id") == mcpId; });
}

std::vector<ConectorDaConta> conectoresDaConta(const std::vector<ValorJson>& conectores) {
  std::vector<ConectorDaConta> r;
  for (const auto& c : conectores) {
    auto slug = agd::textoDe(c.json(), "slug");
    if (slug.empty()) continue;
    r.push_back({std::move(slug), agd::textoDe(c.json(), "nome")});
  }
  return r;
}

} // namespace zerezi
