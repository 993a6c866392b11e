#include "mensagens/estado/registros_mensagens.hpp"

#include <glib.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "mensagens/estado/leitura_registros.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/origens_e_midia.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace registros_mensagens_detalhe {

std::string aparado(std::string_view s) {
  const auto ini = s.find_first_not_of(" \t\n\r\f\v");
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(" \t\n\r\f\v");
  return std::string(s.substr(ini, fim - ini + 1));
}

std::string canalDe(const std::string& contaId) { return contaId.substr(0, contaId.find(':')); }

bool soDigitosAscii(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string maiusculas(std::string_view s) {
  gchar* valido = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  gchar* m = g_utf8_strup(valido, -1);
  std::string r = m;
  g_free(m);
  g_free(valido);
  return r;
}

// The last n code points of a text (all of it when shorter).
std::string ultimos(const std::string& s, long n) {
  gchar* valido = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  const long total = g_utf8_strlen(valido, -1);
  const char* ini = g_utf8_offset_to_pointer(valido, total > n ? total - n : 0);
  std::string r = ini;
  g_free(valido);
  return r;
}

const base::Regex& visitanteNumerado() {
  static const base::Regex r("^Visitante ([0-9A-Fa-f]{4})$");
  return r;
}
const base::Regex& idDeVisitante() {
  static const base::Regex r("^v[0-9a-f]{8,}$");
  return r;
}

std::int64_t agora() { return g_get_real_time() / G_USEC_PER_SEC; }

std::int64_t restante(std::int64_t inicio, std::int64_t duracao, std::int64_t agora) {
  if (inicio < 1) return 0;
  const std::int64_t fim = inicio + duracao;
  return fim > agora ? fim - agora : 0;
}

} // namespace registros_mensagens_detalhe

namespace rd = registros_mensagens_detalhe;
namespace lr = leitura_registros;

std::string avisoDeConteudoOcultado() { return t("Mensagem ocultada (conteúdo impróprio)"); }

// ---- MensagemMsg ----

namespace registros_mensagens_detalhe {
void lerCorpo(MensagemMsg& m, const nlohmann::json& d) {
  m.origem = lr::texto(d, "origem");
  m.tipo = lr::texto(d, "tipo", "text");
  m.texto = lr::texto(d, "texto");
  m.status = lr::texto(d, "status", m.status);
  m.respondeA = lr::texto(d, "responde_a");
  m.pelaIa = lr::flag(d, "pela_ia");
  m.autorTipo = lr::texto(d, "autor_tipo");
  m.ocultada = lr::flag(d, "ocultada");
}
} // namespace registros_mensagens_detalhe

MensagemMsg MensagemMsg::deDados(std::string contaId, std::string conversaId, std::string id, std::int64_t ts,
                                 bool minha, bool interna, std::string status, const nlohmann::json& d) {
  MensagemMsg m;
  m.contaId = std::move(contaId);
  m.conversaId = std::move(conversaId);
  m.id = std::move(id);
  m.ts = ts;
  m.minha = minha;
  m.interna = interna;
  m.status = std::move(status);
  m.origem = lr::texto(d, "origem");
  m.tipo = lr::texto(d, "tipo", "text");
  m.texto = lr::texto(d, "texto");
  m.midiaId = lr::texto(d, "midia_id");
  m.midiaMime = lr::texto(d, "midia_mime");
  m.midiaNome = lr::texto(d, "midia_nome");
  m.midiaMiniatura = lr::texto(d, "midia_miniatura");
  m.midiaTamanho = lr::numero(d, "midia_tamanho");
  m.voz = lr::flag(d, "voz");
  m.erro = lr::texto(d, "erro");
  m.respondeA = lr::texto(d, "responde_a");
  m.reacao = lr::texto(d, "reacao");
  m.minhaReacao = lr::texto(d, "minha_reacao");
  m.porId = lr::texto(d, "por_id");
  m.porNome = lr::texto(d, "por_nome");
  m.pelaIa = lr::flag(d, "pela_ia");
  m.autorTipo = lr::texto(d, "autor_tipo");
  m.ocultada = lr::flag(d, "ocultada");
  return m;
}

MensagemMsg MensagemMsg::deEvento(const nlohmann::json& e) {
  MensagemMsg m;
  m.contaId = lr::texto(e, "conta");
  m.conversaId = lr::texto(e, "conversa");
  m.id = lr::texto(e, "id");
  m.ts = lr::numero(e, "ts");
  m.minha = lr::flag(e, "minha");
  rd::lerCorpo(m, e);
  const auto& midia = lr::objeto(e, "midia");
  m.midiaId = lr::texto(midia, "id");
  m.midiaMime = lr::texto(midia, "mime");
  m.midiaNome = lr::texto(midia, "nome");
  m.midiaMiniatura = lr::texto(midia, "miniatura");
  m.midiaTamanho = lr::numero(midia, "tamanho");
  m.voz = lr::flag(midia, "voz");
  const auto& por = lr::objeto(e, "por");
  m.porId = lr::texto(por, "id");
  m.porNome = lr::texto(por, "nome");
  if (lr::texto(e, "t") == "nota") {
    m.interna = true;
    m.origem = "nota";
    m.tipo = "nota";
  }
  return m;
}

nlohmann::ordered_json MensagemMsg::dadosJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["origem"] = origem;
  j["tipo"] = tipo;
  j["texto"] = texto;
  j["midia_id"] = midiaId;
  j["midia_mime"] = midiaMime;
  j["midia_nome"] = midiaNome;
  j["midia_miniatura"] = midiaMiniatura;
  j["midia_tamanho"] = midiaTamanho;
  j["voz"] = voz;
  j["erro"] = erro;
  j["responde_a"] = respondeA;
  j["reacao"] = reacao;
  j["minha_reacao"] = minhaReacao;
  j["por_id"] = porId;
  j["por_nome"] = porNome;
  j["pela_ia"] = pelaIa;
  j["autor_tipo"] = autorTipo;
  j["ocultada"] = ocultada;
  return j;
}

std::string MensagemMsg::canal() const { return rd::canalDe(contaId); }
bool MensagemMsg::doSite() const { return contaId.rfind("site:", 0) == 0; }

std::string MensagemMsg::autorEfetivo() const {
  if (autorTipo == "visitante" || autorTipo == "ia" || autorTipo == "humano") return autorTipo;
  if (pelaIa || origem == "ia") return "ia";
  if (origem == "webhook") return "visitante";
  if (doSite() && origem == "site") return "visitante";
  return minha ? "humano" : "visitante";
}

bool MensagemMsg::enviadaPelaEquipe() const { return autorEfetivo() != "visitante"; }

bool MensagemMsg::conteudoOcultado() const {
  if (ocultada) return true;
  if (doSite() && autorEfetivo() == "visitante") return previaImpropriaDoVisitante(texto);
  return false;
}

std::string MensagemMsg::previa() const {
  if (conteudoOcultado()) return avisoDeConteudoOcultado();
  static const std::pair<const char*, const char*> kEmojis[] = {
      {"image", "📷"},   {"video", "🎬"},    {"audio", "🎤"},    {"document", "📄"},
      {"sticker", "🙂"}, {"location", "📍"}, {"contacts", "👤"},
  };
  if (!texto.empty()) {
    for (const auto& [k, e] : kEmojis)
      if (tipo == k) return std::string(e) + " " + texto;
    return texto;
  }
  if (tipo == "image") return "📷 Foto";
  if (tipo == "video") return "🎬 Vídeo";
  if (tipo == "audio") return "🎤 Áudio";
  if (tipo == "document") return "📄 " + (midiaNome.empty() ? std::string("Documento") : midiaNome);
  if (tipo == "sticker") return "Figurinha";
  return "Mensagem";
}

// ---- ConversaMsg ----

ConversaMsg ConversaMsg::deLinha(std::string contaId, std::string id, std::int64_t ultimoEm, std::int64_t naoLidas,
                                 std::int64_t ultimaEntradaEm, std::string ultimaEntradaId,
                                 const nlohmann::json& meta) {
  ConversaMsg c;
  c.contaId = std::move(contaId);
  c.id = std::move(id);
  c.ultimoEm = ultimoEm;
  c.naoLidas = naoLidas;
  c.ultimaEntradaEm = ultimaEntradaEm;
  c.ultimaEntradaId = std::move(ultimaEntradaId);
  c.nomePerfil = lr::texto(meta, "nome_perfil");
  c.nomeAgenda = lr::texto(meta, "nome_agenda");
  c.origemSite = hostDaOrigem(lr::texto(meta, "origem_site"));
  c.previa = lr::texto(meta, "previa");
  c.previaMinha = lr::flag(meta, "previa_minha");
  c.previaAutor = lr::texto(meta, "previa_autor");
  c.previaPorId = lr::texto(meta, "previa_por_id");
  c.previaPorNome = lr::texto(meta, "previa_por_nome");
  c.estado = lr::texto(meta, "estado", "aberta");
  c.departamento = lr::texto(meta, "departamento");
  c.foto = lr::texto(meta, "foto");
  c.etiquetas = lr::textos(meta, "etiquetas");
  c.spam = lr::flag(meta, "spam");
  c.rascunho = lr::texto(meta, "rascunho");
  c.fixadaLocal = lr::texto(meta, "fixada_local");
  if (const auto* p = lr::campo(meta, "perfil_visitante")) c.perfilVisitante = PerfilVisitanteSite::doCache(*p);
  if (const auto* s = lr::campo(meta, "sugestao_ia"); s && s->is_object())
    c.sugestaoIa = std::make_shared<const nlohmann::json>(*s);
  return c;
}

nlohmann::ordered_json ConversaMsg::metaJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["nome_perfil"] = nomePerfil;
  j["nome_agenda"] = nomeAgenda;
  j["origem_site"] = origemSite;
  j["previa"] = previa;
  j["previa_minha"] = previaMinha;
  j["previa_autor"] = previaAutor;
  j["previa_por_id"] = previaPorId;
  j["previa_por_nome"] = previaPorNome;
  j["estado"] = estado;
  j["departamento"] = departamento;
  j["foto"] = foto;
  j["etiquetas"] = etiquetas;
  j["spam"] = spam;
  j["rascunho"] = rascunho;
  j["fixada_local"] = fixadaLocal;
  if (perfilVisitante) j["perfil_visitante"] = perfilVisitante->toJson();
  if (sugestaoIa) j["sugestao_ia"] = nlohmann::ordered_json(*sugestaoIa);
  return j;
}

std::string ConversaMsg::canal() const { return rd::canalDe(contaId); }
bool ConversaMsg::doSite() const { return contaId.rfind("site:", 0) == 0; }
std::string ConversaMsg::chave() const { return contaId + "|" + id; }
bool ConversaMsg::concluida() const { return estado == "concluida"; }
std::int64_t ConversaMsg::janelaS() const { return janelaS(rd::agora()); }
std::int64_t ConversaMsg::janelaS(std::int64_t agora) const { return rd::restante(ultimaEntradaEm, 86400, agora); }
std::int64_t ConversaMsg::humanoS() const { return humanoS(rd::agora()); }
std::int64_t ConversaMsg::humanoS(std::int64_t agora) const { return rd::restante(ultimaEntradaEm, 604800, agora); }

std::string ConversaMsg::nome() const {
  if (auto agenda = rd::aparado(nomeAgenda); !agenda.empty()) return agenda;
  const std::string perfil = rd::aparado(nomePerfil);
  const bool site = doSite();
  if (site) {
    if (const auto m = rd::visitanteNumerado().buscar(perfil))
      return std::string(t("Visitante")) + " " + rd::maiusculas(m->grupo(1)->texto);
  }
  if (!perfil.empty() && !(site && rd::idDeVisitante().testar(perfil))) return perfil;
  if (site) return std::string(t("Visitante")) + " " + rd::maiusculas(rd::ultimos(id, 4));
  const std::string c = canal();
  if (c == "instagram") return "Instagram";
  if (c == "messenger") return "Messenger";
  if (c == "line") return "LINE";
  if (c == "telegram") return "Telegram";
  return rd::soDigitosAscii(id) ? "+" + id : id;
}

std::string ConversaMsg::nomeComOrigem(const ContaMensageiro* conta) const {
  const std::string rotulo = conta ? conta->origem(origemSite) : origemSite;
  const std::string perfil = rd::aparado(nomePerfil);
  const bool anonimo = rd::aparado(nomeAgenda).empty() &&
                       (perfil.empty() || rd::visitanteNumerado().testar(perfil) || rd::idDeVisitante().testar(perfil));
  if (doSite() && anonimo && !rotulo.empty()) return nome() + " · " + rotulo;
  return nome();
}

std::string ConversaMsg::previaComAutor(std::string_view euId) const {
  if (previa.empty()) return {};
  const bool site = doSite();
  if (site && previaImpropriaDoVisitante(previa)) return avisoDeConteudoOcultado();
  if (previaAutor == "ia") return "🤖 " + std::string(t("IA")) + ": " + previa;
  if (previaAutor != "humano" && (!previaAutor.empty() || !previaMinha || site)) return previa;
  std::string quem;
  if (previaPorId.empty() || previaPorId == euId) quem = t("Você");
  else quem = previaPorNome.empty() ? std::string(t("Equipe")) : previaPorNome;
  return quem + ": " + previa;
}

std::string ConversaMsg::iniciais() const {
  const std::string n = nome();
  gchar* valido = g_utf8_make_valid(n.data(), static_cast<gssize>(n.size()));
  std::vector<std::vector<gunichar>> palavras(1);
  for (const char* p = valido; *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_isalnum(c)) palavras.back().push_back(c);
    else if (!palavras.back().empty()) palavras.emplace_back();
  }
  g_free(valido);
  std::vector<gunichar> primeiras;
  for (const auto& w : palavras)
    if (!w.empty() && !std::all_of(w.begin(), w.end(), [](gunichar c) { return g_unichar_isdigit(c); }))
      primeiras.push_back(w.front());
  if (primeiras.empty()) return "#";
  std::string r;
  auto juntar = [&](gunichar c) {
    char b[8] = {};
    g_unichar_to_utf8(c, b);
    r += rd::maiusculas(b);
  };
  juntar(primeiras.front());
  if (primeiras.size() > 1) juntar(primeiras.back());
  return r;
}

bool ConversaMsg::operator==(const ConversaMsg& o) const {
  const bool sugestoesIguais = (!sugestaoIa && !o.sugestaoIa) || (sugestaoIa && o.sugestaoIa && *sugestaoIa == *o.sugestaoIa);
  return sugestoesIguais && contaId == o.contaId && id == o.id && ultimoEm == o.ultimoEm && naoLidas == o.naoLidas &&
         ultimaEntradaEm == o.ultimaEntradaEm && ultimaEntradaId == o.ultimaEntradaId && nomePerfil == o.nomePerfil &&
         nomeAgenda == o.nomeAgenda && origemSite == o.origemSite && previa == o.previa &&
         previaMinha == o.previaMinha && previaAutor == o.previaAutor && previaPorId == o.previaPorId &&
         previaPorNome == o.previaPorNome && estado == o.estado && departamento == o.departamento &&
         foto == o.foto && etiquetas == o.etiquetas && spam == o.spam && rascunho == o.rascunho &&
         fixadaLocal == o.fixadaLocal && perfilVisitante == o.perfilVisitante;
}

// ---- ConversaUnificada ----

ConversaUnificada ConversaUnificada::equipe(ConversaDaCaixa conversa) {
  ConversaUnificada u;
  u.equipe_ = std::move(conversa);
  return u;
}

ConversaUnificada ConversaUnificada::canal(ConversaMsg conversa) {
  ConversaUnificada u;
  u.canal_ = std::move(conversa);
  return u;
}

std::string ConversaUnificada::chave() const { return equipe_ ? "equipe:" + equipe_->id() : "canal:" + canal_->chave(); }
std::int64_t ConversaUnificada::atividade() const { return equipe_ ? equipe_->atividade() : canal_->ultimoEm; }
std::int64_t ConversaUnificada::naoLidas() const { return equipe_ ? equipe_->naoLidas() : canal_->naoLidas; }
std::string ConversaUnificada::nome() const { return equipe_ ? equipe_->nome() : canal_->nome(); }
bool ConversaUnificada::fixada() const { return equipe_ && equipe_->fixada(); }

std::vector<ConversaUnificada> juntarCaixas(const std::vector<ConversaMsg>& canais,
                                            const std::vector<ConversaDaCaixa>& equipe) {
  struct Entrada {
    ConversaUnificada u;
    bool fixada;
    std::int64_t atividade;
    std::string chave;
  };
  std::vector<Entrada> e;
  e.reserve(canais.size() + equipe.size());
  auto por = [&](ConversaUnificada u) {
    const bool f = u.fixada();
    const auto a = u.atividade();
    auto k = u.chave();
    e.push_back({std::move(u), f, a, std::move(k)});
  };
  for (const auto& c : equipe) por(ConversaUnificada::equipe(c));
  for (const auto& c : canais) por(ConversaUnificada::canal(c));
  std::stable_sort(e.begin(), e.end(), [](const Entrada& a, const Entrada& b) {
    if (a.fixada != b.fixada) return a.fixada;
    if (a.atividade != b.atividade) return a.atividade > b.atividade;
    return a.chave < b.chave;
  });
  std::vector<ConversaUnificada> r;
  r.reserve(e.size());
  for (auto& x : e) r.push_back(std::move(x.u));
  return r;
}

} // namespace zerezi
