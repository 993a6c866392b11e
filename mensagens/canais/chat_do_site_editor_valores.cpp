#include "mensagens/canais/chat_do_site_editor_valores.hpp"

#include <cmath>
#include <utility>

#include "base/texto.hpp"
#include "mensagens/canais/aparencia_chat_site.hpp"
#include "mensagens/canais/chat_do_site_campos.hpp"
#include "mensagens/canais/chat_do_site_paineis.hpp"

namespace zerezi::chat_do_site {

namespace chat_do_site_editor_valores_detalhe {

using Ordenado = nlohmann::ordered_json;

// A stored value as the form shows it: text as it is, numbers and booleans
// written out, anything else empty.
std::string comoTexto(const Ordenado& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number() || v.is_boolean()) return v.dump();
  return {};
}

const Ordenado& em(const Ordenado& mapa, const char* chave) {
  static const Ordenado nada;
  if (!mapa.is_object()) return nada;
  auto it = mapa.find(chave);
  return it == mapa.end() ? nada : *it;
}

std::string textoEm(const Ordenado& mapa, const char* chave, std::string padrao = {}) {
  const Ordenado& v = em(mapa, chave);
  if (v.is_null()) return padrao;
  return comoTexto(v);
}

std::string juntarLinhas(const Ordenado& lista) {
  std::string r;
  if (!lista.is_array()) return r;
  for (const auto& item : lista) {
    if (!r.empty()) r += '\n';
    r += comoTexto(item);
  }
  return r;
}

// One object block: the defaults in their order, every stored entry over them.
Ordenado grupo(const Ordenado& registro, const char* nome, Ordenado padrao) {
  const Ordenado& guardado = em(registro, nome);
  if (guardado.is_object())
    for (auto it = guardado.begin(); it != guardado.end(); ++it) padrao[it.key()] = it.value();
  return padrao;
}

Ordenado lista(const Ordenado& registro, const char* nome) {
  const Ordenado& guardado = em(registro, nome);
  return guardado.is_array() ? guardado : Ordenado::array();
}

Ordenado& objetoEm(Ordenado& mapa, const char* chave) {
  Ordenado& v = mapa[chave];
  if (!v.is_object()) v = Ordenado::object();
  return v;
}

Ordenado comoLista(const std::vector<std::string>& itens) {
  Ordenado r = Ordenado::array();
  for (const auto& i : itens) r.push_back(i);
  return r;
}

} // namespace chat_do_site_editor_valores_detalhe

nlohmann::ordered_json configuracaoAvancadaDoSite(const nlohmann::json* chat) {
  using namespace chat_do_site_editor_valores_detalhe;
  // A copy through the text form: nothing of the caller's record is shared.
  const Ordenado registro = chat && chat->is_object() ? Ordenado::parse(chat->dump()) : Ordenado::object();

  Ordenado notificacoes = grupo(registro, "notificacoes", {{"modo", "humano"}});
  Ordenado silencio = {{"ligado", false},
                       {"dias", {0, 1, 2, 3, 4, 5, 6}},
                       {"inicio", "22:00"},
                       {"fim", "08:00"},
                       {"fuso", "America/Sao_Paulo"}};
  const Ordenado& guardado = em(em(registro, "notificacoes"), "silencio");
  if (guardado.is_object())
    for (auto it = guardado.begin(); it != guardado.end(); ++it) silencio[it.key()] = it.value();
  notificacoes["silencio"] = std::move(silencio);

  Ordenado r = Ordenado::object();
  r["prechat"] = grupo(registro, "prechat", padraoDoPrechat());
  r["notificacoes"] = std::move(notificacoes);
  r["identidade"] = grupo(registro, "identidade", {{"ligado", false}, {"obrigatoria", false}, {"tipo", "jwt"}});
  r["departamentos"] = lista(registro, "departamentos");
  r["roteamento"] =
      grupo(registro, "roteamento", {{"departamento_padrao", ""}, {"sem_equipe", "fila"}, {"email", ""}});
  r["paginas"] = grupo(registro, "paginas",
                       {{"permitidas", Ordenado::array()},
                        {"bloqueadas", Ordenado::array()},
                        {"ocultar_fora_horario", false}});
  r["webhooks"] = lista(registro, "webhooks");
  return r;
}

ValoresDoChatSite valoresIniciaisDoChatSite(const nlohmann::json* chat, const nlohmann::ordered_json& avancado) {
  using namespace chat_do_site_editor_valores_detalhe;
  const Ordenado registro = chat && chat->is_object() ? Ordenado::parse(chat->dump()) : Ordenado::object();
  const Ordenado& hor = em(registro, "horario");
  ValoresDoChatSite v;
  v.nome = textoEm(registro, "nome");
  v.subtitulo = textoEm(registro, "subtitulo");
  v.saudacao = textoEm(registro, "saudacao");
  v.foraDoHorario = textoEm(registro, "fora_horario");
  v.dominios = juntarLinhas(em(registro, "dominios"));
  v.aviso = textoEm(registro, "aviso");
  v.privacidade = textoEm(registro, "privacidade_url");
  v.inicio = textoEm(hor, "inicio", "09:00");
  v.fim = textoEm(hor, "fim", "18:00");
  v.fuso = textoEm(hor, "fuso", "America/Sao_Paulo");
  if (const std::string cor = textoEm(registro, "cor"); !cor.empty()) v.cor = cor;
  if (const std::string pos = textoEm(registro, "posicao"); !pos.empty()) v.posicao = pos;
  const nlohmann::json* aparencia = nullptr;
  if (chat && chat->is_object())
    if (auto it = chat->find("aparencia"); it != chat->end()) aparencia = &*it;
  v.aparencia = aparenciaPadraoDoSite(aparencia);
  if (const std::string idioma = textoEm(registro, "idioma"); !idioma.empty()) v.idioma = idioma;
  v.modo = chat ? textoEm(registro, "modo", "desligado") : "automatico";
  v.agente = textoEm(registro, "agente");
  v.pedirNome = em(registro, "pedir_nome") == true;
  v.pedirEmail = em(registro, "pedir_email") == true;
  v.ativo = em(registro, "ativo") != false;
  v.horario = em(hor, "ligado") == true;
  if (const Ordenado& dias = em(hor, "dias"); dias.is_array()) {
    v.dias.clear();
    for (const auto& d : dias)
      if (d.is_number()) v.dias.insert(static_cast<int>(std::trunc(d.get<double>())));
  }
  const Ordenado& silencio = em(em(avancado, "notificacoes"), "silencio");
  v.silencioInicio = textoEm(silencio, "inicio", "22:00");
  v.silencioFim = textoEm(silencio, "fim", "08:00");
  v.consentimento = textoEm(em(avancado, "prechat"), "consentimento_texto");
  v.paginasPermitidas = juntarLinhas(em(em(avancado, "paginas"), "permitidas"));
  v.paginasBloqueadas = juntarLinhas(em(em(avancado, "paginas"), "bloqueadas"));
  return v;
}

std::string modoMostrado(const std::string& modo) { return modo == "sugerir" ? "sugerir" : "automatico"; }

std::vector<std::string> dominiosDoTexto(std::string_view texto) {
  std::vector<std::string> r;
  std::string atual;
  auto fechar = [&] {
    if (!atual.empty()) r.push_back(std::move(atual));
    atual.clear();
  };
  for (char c : texto) {
    // The blanks of a regular expression's \s, with the two separators.
    if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') fechar();
    else atual += c;
  }
  fechar();
  return r;
}

nlohmann::ordered_json corpoDoChatSite(nlohmann::ordered_json& avancado, const ValoresDoChatSite& v) {
  using namespace chat_do_site_editor_valores_detalhe;
  if (!avancado.is_object()) avancado = Ordenado::object();
  objetoEm(avancado, "prechat")["consentimento_texto"] = base::aparar(v.consentimento);
  Ordenado& silencio = objetoEm(objetoEm(avancado, "notificacoes"), "silencio");
  silencio["inicio"] = base::aparar(v.silencioInicio);
  silencio["fim"] = base::aparar(v.silencioFim);
  // The quiet hours have no time zone of their own.
  silencio["fuso"] = base::aparar(v.fuso);
  Ordenado& paginas = objetoEm(avancado, "paginas");
  paginas["permitidas"] = comoLista(linhas(v.paginasPermitidas));
  paginas["bloqueadas"] = comoLista(linhas(v.paginasBloqueadas));

  Ordenado corpo = avancado;
  corpo["nome"] = base::aparar(v.nome);
  corpo["subtitulo"] = base::aparar(v.subtitulo);
  corpo["cor"] = v.cor;
  corpo["posicao"] = v.posicao;
  corpo["aparencia"] = v.aparencia;
  corpo["saudacao"] = base::aparar(v.saudacao);
  corpo["fora_horario"] = base::aparar(v.foraDoHorario);
  Ordenado dias = Ordenado::array();
  for (int d : v.dias) dias.push_back(d);
  corpo["horario"] = {{"ligado", v.horario},
                      {"dias", std::move(dias)},
                      {"inicio", base::aparar(v.inicio)},
                      {"fim", base::aparar(v.fim)},
                      {"fuso", base::aparar(v.fuso)}};
  corpo["idioma"] = v.idioma;
  corpo["dominios"] = comoLista(dominiosDoTexto(v.dominios));
  corpo["pedir_nome"] = v.pedirNome;
  corpo["pedir_email"] = v.pedirEmail;
  corpo["aviso"] = base::aparar(v.aviso);
  corpo["privacidade_url"] = base::aparar(v.privacidade);
  corpo["ativo"] = v.ativo;
  corpo["modo"] = v.agente.empty() ? std::string("desligado") : modoMostrado(v.modo);
  corpo["agente"] = v.agente;
  return corpo;
}

} // namespace zerezi::chat_do_site
