#include "mensagens/ligacao/codec_janela_conversa.hpp"

#include <set>

#include "data/preferencias/store.hpp"

namespace zerezi {

namespace codec_janela_detalhe {

[[noreturn]] void falha(const char* codigo) { throw ErroDeFormato(codigo); }

const JsonJanela* membro(const JsonJanela& o, std::string_view chave) {
  const auto it = o.find(std::string(chave));
  if (it == o.end() || it->is_null()) return nullptr;
  return &*it;
}

bool verdadeiro(const JsonJanela& o, std::string_view chave) {
  const auto* v = membro(o, chave);
  return v && v->is_boolean() && v->get<bool>();
}

JsonJanela opcional(const std::optional<ValorJson>& v) {
  if (!v) return nullptr;
  return v->json();
}

} // namespace codec_janela_detalhe

using namespace codec_janela_detalhe;

JsonJanela CodecJanelaConversa::mensagem(const MensagemMsg& m) {
  return JsonJanela{{"caixaId", m.contaId}, {"conversaId", m.conversaId}, {"id", m.id},
                    {"ts", m.ts},           {"minha", m.minha},         {"interna", m.interna},
                    {"status", m.status},   {"dados", m.dadosJson()}};
}

JsonJanela CodecJanelaConversa::conversa(const ConversaMsg& c) {
  return JsonJanela{{"caixaId", c.contaId},
                    {"conversaId", c.id},
                    {"ultimoEm", c.ultimoEm},
                    {"naoLidas", c.naoLidas},
                    {"ultimaEntradaEm", c.ultimaEntradaEm},
                    {"ultimaEntradaId", c.ultimaEntradaId},
                    {"meta", c.metaJson()}};
}

JsonJanela CodecJanelaConversa::leitura(const LeituraConversaMensagens& l) {
  JsonJanela lista = JsonJanela::array();
  for (const auto& m : l.mensagens) lista.push_back(mensagem(m));
  JsonJanela j = JsonJanela::object();
  j["revisao"] = l.revisao;
  j["conversa"] = l.conversa ? conversa(*l.conversa) : JsonJanela(nullptr);
  j["mensagens"] = std::move(lista);
  j["fixada"] = l.fixada ? mensagem(*l.fixada) : JsonJanela(nullptr);
  return j;
}

JsonJanela CodecJanelaConversa::conta(const ContaMensageiro& c) {
  const auto& bruto = c.json();
  JsonJanela recursos = JsonJanela::array();
  if (bruto.is_object())
    if (const auto it = bruto.find("recursos_mensagens"); it != bruto.end() && it->is_array())
      for (const auto& r : *it)
        if (r.is_string() && r.get<std::string>() == "reagir") recursos.push_back("reagir");
  std::string cor;
  if (bruto.is_object())
    if (const auto it = bruto.find("cor"); it != bruto.end() && it->is_string()) cor = it->get<std::string>();
  bool ponte = false;
  if (bruto.is_object())
    if (const auto it = bruto.find("bridge_chatwoot"); it != bruto.end() && it->is_boolean()) ponte = it->get<bool>();
  return JsonJanela{{"id", c.id()},
                    {"canal", c.canal()},
                    {"canal_nome", c.canalNome()},
                    {"apelido", c.apelido()},
                    {"pista", c.pista()},
                    {"dominios", c.dominios()},
                    {"cor", cor},
                    {"papel", c.papel()},
                    {"compartilhada", c.compartilhada()},
                    {"pessoas", c.pessoas()},
                    {"bridge_chatwoot", ponte},
                    {"recursos_mensagens", std::move(recursos)}};
}

JsonJanela CodecJanelaConversa::campos(const JsonJanela& objeto, const std::vector<std::string>& chaves) {
  if (objeto.is_null()) return nullptr;
  JsonJanela r = JsonJanela::object();
  if (!objeto.is_object()) return r;
  for (const auto& k : chaves)
    if (const auto it = objeto.find(k); it != objeto.end()) r[k] = *it;
  return r;
}

JsonJanela CodecJanelaConversa::operacional(const EstadoOperacionalConversa& o) {
  JsonJanela j = JsonJanela::object();
  j["quemResponde"] = campos(opcional(o.quemResponde), {"nome", "estado", "ate"});
  j["atribuida"] = campos(opcional(o.atribuida), {"id", "nome"});
  j["precisa"] = campos(opcional(o.precisa), {"motivo"});
  j["etiquetas"] = o.etiquetas;
  j["modoEscolhido"] = o.modoEscolhido;
  j["modoEfetivo"] = JsonJanela{{"modo", o.modoEfetivo.modo},
                                {"comRegras", o.modoEfetivo.comRegras},
                                {"precisaDeVoce", o.modoEfetivo.precisaDeVoce}};
  return j;
}

JsonJanela CodecJanelaConversa::envio(const EnvioDaConversa& e) {
  JsonJanela j = JsonJanela::object();
  j["mensagem"] = e.mensagem ? mensagem(*e.mensagem) : JsonJanela(nullptr);
  j["intencaoJaGuardada"] = e.intencaoJaGuardada;
  j["falhaPersistenciaLocal"] = e.falhaPersistenciaLocal;
  return j;
}

const JsonJanela& CodecJanelaConversa::mapa(const JsonJanela& valor) {
  if (!valor.is_object()) falha("objeto_janela_invalido");
  return valor;
}

std::vector<std::string> CodecJanelaConversa::textos(const JsonJanela& valor) {
  if (valor.is_null()) return {};
  if (!valor.is_array()) falha("lista_janela_invalida");
  std::vector<std::string> r;
  r.reserve(valor.size());
  for (const auto& e : valor) {
    if (!e.is_string()) falha("lista_janela_invalida");
    r.push_back(e.get<std::string>());
  }
  return r;
}

std::int64_t CodecJanelaConversa::inteiro(const JsonJanela& objeto, std::string_view chave) {
  const auto* v = membro(objeto, chave);
  if (!v) return 0;
  if (v->is_number_unsigned()) {
    if (v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) falha("inteiro_janela_invalido");
    return static_cast<std::int64_t>(v->get<std::uint64_t>());
  }
  if (!v->is_number_integer() || v->get<std::int64_t>() < 0) falha("inteiro_janela_invalido");
  return v->get<std::int64_t>();
}

std::string CodecJanelaConversa::texto(const JsonJanela& objeto, std::string_view chave, std::string_view padrao) {
  const auto* v = membro(objeto, chave);
  if (!v) return std::string(padrao);
  if (!v->is_string()) falha("texto_janela_invalido");
  return v->get<std::string>();
}

void CodecJanelaConversa::conferirAlvo(const JsonJanela& objeto, const AlvoConversaMensagens& alvo) {
  const auto* c = membro(objeto, "caixaId");
  const auto* v = membro(objeto, "conversaId");
  if (!c || !v || !c->is_string() || !v->is_string() || c->get<std::string>() != alvo.caixaId ||
      v->get<std::string>() != alvo.conversaId)
    falha("alvo_janela_invalido");
}

MensagemMsg CodecJanelaConversa::lerMensagem(const JsonJanela& valor, const AlvoConversaMensagens* alvo) {
  const auto& o = mapa(valor);
  if (alvo) conferirAlvo(o, *alvo);
  const std::string id = texto(o, "id");
  const std::string caixa = texto(o, "caixaId");
  const std::string conversa = texto(o, "conversaId");
  const auto* minha = membro(o, "minha");
  const auto* interna = membro(o, "interna");
  if (id.empty() || caixa.empty() || conversa.empty() || !minha || !minha->is_boolean() || !interna ||
      !interna->is_boolean())
    falha("mensagem_janela_invalida");
  const auto ts = inteiro(o, "ts");
  const auto status = texto(o, "status");
  const auto it = o.find("dados");
  const auto& dados = mapa(it == o.end() ? JsonJanela(nullptr) : *it);
  return MensagemMsg::deDados(caixa, conversa, id, ts, minha->get<bool>(), interna->get<bool>(), status,
                              nlohmann::json::parse(dados.dump()));
}

ConversaMsg CodecJanelaConversa::lerConversa(const JsonJanela& valor, const AlvoConversaMensagens& alvo) {
  const auto& o = mapa(valor);
  conferirAlvo(o, alvo);
  const auto it = o.find("meta");
  const auto& meta = mapa(it == o.end() ? JsonJanela(nullptr) : *it);
  const auto ultimoEm = inteiro(o, "ultimoEm");
  const auto naoLidas = inteiro(o, "naoLidas");
  const auto entradaEm = inteiro(o, "ultimaEntradaEm");
  const auto entradaId = texto(o, "ultimaEntradaId");
  // Kind checks first; the record's own reading then applies its rules.
  for (const char* k : {"nome_perfil", "nome_agenda", "origem_site", "previa", "previa_autor", "previa_por_id",
                        "previa_por_nome", "departamento", "foto", "rascunho", "fixada_local", "estado"})
    (void)texto(meta, k);
  (void)textos(meta.contains("etiquetas") ? meta.at("etiquetas") : JsonJanela(nullptr));
  if (const auto* s = membro(meta, "sugestao_ia")) (void)mapa(*s);
  nlohmann::json m = nlohmann::json::parse(meta.dump());
  for (const char* k : {"previa_minha", "spam"})
    if (m.contains(k) && !(m[k].is_boolean() && m[k].get<bool>())) m[k] = false;
  if (!m.contains("estado") || m["estado"].is_null()) m["estado"] = "aberta";
  return ConversaMsg::deLinha(alvo.caixaId, alvo.conversaId, ultimoEm, naoLidas, entradaEm, entradaId, m);
}

LeituraConversaMensagens CodecJanelaConversa::lerLeitura(const JsonJanela& valor, const AlvoConversaMensagens& alvo) {
  const auto& o = mapa(valor);
  const auto it = o.find("mensagens");
  if (it == o.end() || !it->is_array() || it->size() > 200) falha("pagina_janela_invalida");
  LeituraConversaMensagens l;
  std::set<std::string> vistos;
  for (const auto& e : *it) {
    l.mensagens.push_back(lerMensagem(e, &alvo));
    if (!vistos.insert(l.mensagens.back().id).second) falha("pagina_janela_duplicada");
  }
  l.revisao = static_cast<std::uint64_t>(inteiro(o, "revisao"));
  if (const auto* c = membro(o, "conversa")) l.conversa = lerConversa(*c, alvo);
  if (const auto* f = membro(o, "fixada")) l.fixada = lerMensagem(*f, &alvo);
  return l;
}

ContaMensageiro CodecJanelaConversa::lerConta(const JsonJanela& valor, const AlvoConversaMensagens& alvo) {
  const auto& o = mapa(valor);
  static const std::set<std::string> kPapeis = {"dono", "administrar", "responder", "ver"};
  const auto* id = membro(o, "id");
  const auto* canal = membro(o, "canal");
  const auto* papel = membro(o, "papel");
  if (!id || !canal || !papel || !id->is_string() || !canal->is_string() || !papel->is_string() ||
      id->get<std::string>() != alvo.caixaId || canal->get<std::string>() != alvo.canal() ||
      kPapeis.count(papel->get<std::string>()) == 0)
    falha("conta_janela_invalida");
  const ContaMensageiro bruta(nlohmann::json::parse(o.dump()));
  return ContaMensageiro(nlohmann::json::parse(conta(bruta).dump()));
}

EstadoOperacionalConversa CodecJanelaConversa::lerOperacional(const JsonJanela& valor) {
  const auto& o = mapa(valor);
  const auto it = o.find("modoEfetivo");
  const auto& efetivo = mapa(it == o.end() ? JsonJanela(nullptr) : *it);
  EstadoOperacionalConversa r;
  if (const auto* q = membro(o, "quemResponde")) r.quemResponde = ValorJson(mapa(*q));
  if (const auto* a = membro(o, "atribuida")) r.atribuida = ValorJson(mapa(*a));
  if (const auto* p = membro(o, "precisa")) r.precisa = ValorJson(mapa(*p));
  r.etiquetas = textos(o.contains("etiquetas") ? o.at("etiquetas") : JsonJanela(nullptr));
  r.modoEscolhido = texto(o, "modoEscolhido", "padrao");
  r.modoEfetivo.modo = texto(efetivo, "modo", "desligado");
  r.modoEfetivo.comRegras = verdadeiro(efetivo, "comRegras");
  r.modoEfetivo.precisaDeVoce = verdadeiro(efetivo, "precisaDeVoce");
  return r;
}

EnvioDaConversa CodecJanelaConversa::lerEnvio(const JsonJanela& valor, const AlvoConversaMensagens& alvo) {
  const auto& o = mapa(valor);
  EnvioDaConversa e;
  if (const auto* m = membro(o, "mensagem")) e.mensagem = lerMensagem(*m, &alvo);
  e.intencaoJaGuardada = verdadeiro(o, "intencaoJaGuardada");
  e.falhaPersistenciaLocal = verdadeiro(o, "falhaPersistenciaLocal");
  return e;
}

} // namespace zerezi
