// A room response turned into the room's live state and into the messages of
// its local conversation, which the chat page shows like any other.
#include "equipe/chat_compartilhado.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "base/json_campos.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/web_source.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::json;
using nlohmann::ordered_json;

namespace chat_compartilhado_aplicar_detalhe {

namespace campo = base::campo;

// An incomplete first answer of an owner's room imports nothing new.
constexpr std::int64_t kCorteSemAbertura = std::int64_t{1} << 30;
constexpr std::chrono::milliseconds kEsperaDaPrimeiraSincronia{8000};

const json& objetoVazio() {
  static const json v = json::object();
  return v;
}

const json& objetoEm(const json& j, const char* chave) {
  const json* v = campo::membro(j, chave);
  return v && v->is_object() ? *v : objetoVazio();
}

std::int64_t inteiroEm(const json& j, const char* chave, std::int64_t padrao = 0) {
  return campo::inteiro(j, chave).value_or(padrao);
}

// The four metadata keys every copy's author part carries.
ordered_json metadadosDa(const json& mensagem) {
  const json& extra = objetoEm(mensagem, "extra");
  const json* reacoes = campo::membro(mensagem, "reacoes");
  ordered_json m = ordered_json::object();
  m["responde_a"] = campo::formaDeTexto(mensagem, "responde_a");
  m["reacoes"] = reacoes && reacoes->is_object() ? ordered_json(*reacoes) : ordered_json::object();
  m["fixada"] = campo::booleano(extra, "fixada", false);
  m["encaminhada"] = campo::booleano(extra, "encaminhada", false);
  return m;
}

ordered_json comMetadados(ordered_json autor, const ordered_json& metadados) {
  if (!autor.is_object()) autor = ordered_json::object();
  for (const auto& [k, v] : metadados.items()) autor[k] = v;
  return autor;
}

ordered_json autorDe(const Message& m) {
  auto a = m.autor();
  return a ? a->mapa() : ordered_json::object();
}

bool ehMidiaOuDocumento(const ContentPart& p) { return p.type() == "image" || p.type() == "doc"; }

// Non-text parts kept in place behind a new text.
std::vector<ContentPart> comTexto(const std::string& texto, const std::vector<ContentPart>& partes, bool semMidias) {
  std::vector<ContentPart> r;
  if (!texto.empty()) r.push_back(ContentPart::text(texto));
  for (const auto& p : partes) {
    if (p.type() == "text") continue;
    if (semMidias && ehMidiaOuDocumento(p)) continue;
    r.push_back(p);
  }
  return r;
}

std::string jsonDasAcoes(const std::vector<AcaoDaIa>& acoes) {
  std::string s;
  for (const auto& a : acoes) {
    s += a.jsonCodificado();
    s += '\n';
  }
  return s;
}

// The local messages of a conversation, looked up three ways.
struct Indice {
  std::map<std::string, std::size_t> porId;
  std::map<std::string, std::size_t> porSid;
  std::vector<Message> mensagens;

  void indexar(std::size_t i) {
    const Message& m = mensagens[i];
    porId[m.id()] = i;
    if (auto a = m.autor(); a && !a->sid().empty()) porSid[a->sid()] = i;
  }
  // A deleted message is no counterpart any more.
  void esquecer(const Message& m) {
    porId.erase(m.id());
    if (auto a = m.autor(); a && !a->sid().empty()) porSid.erase(a->sid());
  }
  Message* achar(const std::map<std::string, std::size_t>& mapa, const std::string& chave) {
    auto it = mapa.find(chave);
    return it == mapa.end() ? nullptr : &mensagens[it->second];
  }
  Message* contraparte(const std::string& id, const std::string& cid) {
    if (Message* m = achar(porSid, id)) return m;
    if (!cid.empty())
      if (Message* m = achar(porId, cid)) return m;
    return achar(porId, "eq_" + id);
  }
};

struct Leitura {
  std::string id;
  std::string tipo;
  std::string estado;
  std::int64_t ordem = 0;
};

Leitura lerMensagem(const json& m) {
  return {campo::formaDeTexto(m, "id"), campo::formaDeTexto(m, "tipo"), campo::formaDeTexto(m, "estado", "ok"),
          inteiroEm(m, "ordem")};
}

// Brings a local message up to date with its room message; whether it changed.
base::Tarefa<bool> atualizar(ChatCompartilhado& chat, Message& m, const json& sm, const Leitura& l,
                             std::int64_t ultima, std::string sala, const ChatCompartilhado::Teste& teste) {
  if (!teste()) co_return false;
  bool mudou = false;
  ordered_json autor = autorDe(m);
  const ordered_json metadados = metadadosDa(sm);
  bool autorMudou = false;
  for (const auto& [k, v] : metadados.items()) {
    auto it = autor.find(k);
    if (it == autor.end() || it->dump() != v.dump()) autorMudou = true;
  }
  if (autorMudou) autor = comMetadados(std::move(autor), metadados);

  const auto a = m.autor();
  const bool semAutor = !a;
  const bool outroSid = !a || a->sid() != l.id;
  const bool outraOrdem = l.ordem > 0 && (!autor.contains("ordem") || autor["ordem"] != l.ordem);
  if (semAutor || outroSid || outraOrdem) {
    if (l.tipo == "ia") {
      autor["ia"] = true;
    } else if (l.tipo == "sistema") {
      autor["aviso"] = true;
    } else {
      autor["id"] = campo::formaDeTexto(sm, "autor_id");
      autor["nome"] = campo::formaDeTexto(sm, "autor_nome");
      autor["foto"] = campo::formaDeTexto(sm, "autor_foto");
    }
    autor["sid"] = l.id;
    if (l.ordem > 0) autor["ordem"] = l.ordem;
    autorMudou = true;
  }
  if (autorMudou) {
    m.definirAutor(autor);
    mudou = true;
  }

  const std::string texto = campo::formaDeTexto(sm, "texto");
  if (l.tipo != "ia" && l.tipo != "sistema") {
    const bool escondida = campo::booleano(sm, "escondida", false);
    const bool temMidias = std::any_of(m.parts.begin(), m.parts.end(), ehMidiaOuDocumento);
    if (base::aparar(texto) != m.text() || (escondida && temMidias)) {
      m.parts = comTexto(texto, m.parts, escondida);
      mudou = true;
    }
  } else if (l.tipo == "ia") {
    // An answer written on another computer grows with every response.
    if (!texto.empty() && base::aparar(texto) != m.text()) {
      m.parts = comTexto(texto, m.parts, false);
      mudou = true;
    }
    const json& extra = objetoEm(sm, "extra");
    std::vector<AcaoDaIa> acoes = ChatCompartilhado::_acoesDe(extra, sala);
    if (jsonDasAcoes(acoes) != jsonDasAcoes(m.acoes)) {
      m.acoes = std::move(acoes);
      mudou = true;
    }
    if (m.model.empty() && campo::membro(extra, "modelo")) {
      m.model = campo::formaDeTexto(extra, "modelo");
      mudou = !m.model.empty() || mudou;
    }
  }

  const std::string fid = m.autor() ? m.autor()->fid() : std::string();
  if (l.tipo != "sistema" && m.status == "queued" && l.estado == "ok" && !chat.esperandoVez.count(fid)) {
    // Accepted by the room: right after the messages before it.
    m.status = "completed";
    m.createdAt = ultima + 1;
    mudou = true;
  } else if (l.estado == "recusado" && m.status != "failed") {
    m.status = "failed";
    m.error = "sem_cota";
    mudou = true;
  }

  if (!mudou || !teste()) co_return false;
  m.updatedAt = chat.agoraMs();
  auto gravar = chat.ganchos().db->upsertMessage(m);
  co_await std::move(gravar);
  co_return teste();
}

// The live state the response describes, over the room's previous one.
EstadoDaConversaDeTodos novoEstado(const EstadoDaConversaDeTodos* antes, const json& r, std::int64_t agora) {
  EstadoDaConversaDeTodos e;
  if (antes) {
    e.sala = antes->sala;
    e.seq = antes->seq;
    e.recursos = antes->recursos;
    e.primeiraNaoLida = antes->primeiraNaoLida;
    e.naoLidas = antes->naoLidas;
    e.marcadorFeito = antes->marcadorFeito;
    e.respostasEscrevendo = antes->respostasEscrevendo;
  }
  if (const json* s = campo::membro(r, "sala"); s && s->is_object()) e.sala = *s;
  if (const json* rec = campo::membro(r, "recursos_mensagens"); rec && rec->is_array()) {
    e.recursos.clear();
    for (const auto& x : *rec) e.recursos.insert(campo::comoTexto(x));
  }
  if (const json* f = campo::membro(r, "fila"); f && f->is_array()) {
    for (const auto& x : *f)
      if (x.is_object()) e.fila.push_back(x);
  }
  if (const json* p = campo::membro(r, "presenca"); p && p->is_array()) {
    for (const auto& x : *p) {
      if (!x.is_object()) continue;
      json entrada = x;
      const double por = std::clamp(campo::numero(x, "digitando_por").value_or(6.0), 0.0, 6.0);
      entrada["ate_local_ms"] = agora + static_cast<std::int64_t>(std::llround(por * 1000));
      e.presenca.push_back(std::move(entrada));
    }
  }
  e.leituras = objetoEm(r, "leituras");
  if (auto seq = campo::inteiro(r, "seq")) e.seq = *seq;
  return e;
}

// The opening notice's order minus one: what came before is the owner's own
// conversation, already here.
std::optional<std::int64_t> corteDaAbertura(const json& sala, const std::vector<const json*>& mensagens) {
  const std::int64_t criada = inteiroEm(sala, "criada_em");
  for (const json* m : mensagens) {
    if (campo::formaDeTexto(*m, "tipo") != "sistema") continue;
    if (criada != 0 && inteiroEm(*m, "criada_em") > criada + 5) continue;
    return inteiroEm(*m, "ordem", 1) - 1;
  }
  return std::nullopt;
}

base::Tarefa<void> sincronizarEAvisar(ChatCompartilhado* chat, std::string sala, std::shared_ptr<base::Sinal> pronto) {
  try {
    auto s = chat->sincronizar(std::move(sala));
    co_await std::move(s);
  } catch (...) {
    // The live poll fills the copy later.
  }
  if (!pronto->disparado()) pronto->disparar();
}

base::Tarefa<void> esperarEAvisar(base::Tarefa<void> espera, std::shared_ptr<base::Sinal> pronto) {
  co_await std::move(espera);
  if (!pronto->disparado()) pronto->disparar();
}

} // namespace chat_compartilhado_aplicar_detalhe

namespace cca = chat_compartilhado_aplicar_detalhe;
namespace campo = base::campo;

base::Tarefa<void> ChatCompartilhado::aplicar(std::string sala, nlohmann::json resposta) {
  const Contexto contexto = capturar(sala);
  const Teste valido = [this, contexto, sala] { return mesmoContexto(contexto, sala); };
  if (!resposta.is_object()) resposta = json::object();

  // A. The live state.
  auto anterior = salas.find(sala);
  EstadoDaConversaDeTodos novo =
      cca::novoEstado(anterior == salas.end() ? nullptr : &anterior->second, resposta, agoraMs());

  // B. The local conversation.
  auto achar = _conversaLocal(sala, valido);
  std::optional<Conversation> conversa = co_await std::move(achar);
  if (!valido()) co_return;
  if (!conversa || !ganchos_.db) {
    salas[sala] = std::move(novo);
    _registrarPapel(sala, salas[sala].sala);
    notifyListeners();
    co_return;
  }
  Db& db = *ganchos_.db;
  auto listar = db.listMessages(conversa->id());
  std::vector<Message> lidas = co_await std::move(listar);
  cca::Indice indice;
  indice.mensagens = std::move(lidas);
  if (!valido()) co_return;

  // C. The messages and the cut.
  std::vector<const json*> mensagens;
  if (const json* ms = campo::membro(resposta, "mensagens"); ms && ms->is_array()) {
    mensagens.reserve(ms->size());
    for (const auto& m : *ms)
      if (m.is_object()) mensagens.push_back(&m);
  }
  const bool completo = campo::booleano(resposta, "completo", false);
  const bool copia = conversa->id().starts_with("sala_");
  const json& mapaDaSala = cca::objetoEm(resposta, "sala");
  if (!copia && completo && !cortes.count(sala)) {
    if (auto corte = cca::corteDaAbertura(mapaDaSala, mensagens)) {
      cortes[sala] = *corte;
      base::disparar(_guardar(), "guardar o corte da sala");
    }
  }
  std::int64_t corte = 0;
  if (!copia) {
    auto it = cortes.find(sala);
    corte = it != cortes.end() ? it->second : completo ? 0 : cca::kCorteSemAbertura;
  }
  std::int64_t ultima = 0;
  for (std::size_t i = 0; i < indice.mensagens.size(); ++i) {
    indice.indexar(i);
    const Message& m = indice.mensagens[i];
    if (m.status != "queued") ultima = std::max(ultima, m.createdAt);
  }
  // The copies added below leave the counterparts this loop holds where they are.
  indice.mensagens.reserve(indice.mensagens.size() + mensagens.size());
  const std::pair<std::string, std::string> eu = ganchos_.pessoa ? ganchos_.pessoa() : std::pair<std::string, std::string>{};
  const std::string& minhaId = eu.first;
  bool mudou = false;
  std::int64_t maior = 0;

  // D. Each room message in order.
  for (const json* sm : mensagens) {
    const cca::Leitura l = cca::lerMensagem(*sm);
    if (l.tipo == "ia") {
      if (l.estado == "escrevendo" && !base::aparar(campo::formaDeTexto(*sm, "texto")).empty()) {
        novo.respostasEscrevendo.insert(l.id);
      } else {
        novo.respostasEscrevendo.erase(l.id);
      }
    }
    if (respondendo.count(l.id)) continue;
    Message* local = indice.contraparte(l.id, campo::formaDeTexto(*sm, "cid"));
    if (l.estado == "na_fila") continue;
    // Deleted for everybody goes whatever it was; a cancelled prompt only
    // while it still waits here.
    const bool apagada = campo::booleano(*sm, "apagada", false);
    if (apagada || l.estado == "cancelado") {
      if (local && (apagada || local->status == "queued")) {
        auto apagar = db.deleteMessage(local->id());
        co_await std::move(apagar);
        if (!valido()) co_return;
        indice.esquecer(*local);
        mudou = true;
      }
      continue;
    }
    if (!local && l.ordem <= corte) continue;
    maior = std::max(maior, l.ordem);

    // While this device waits for or takes its prompt's turn the turn owns
    // that row: a copy read before it moved on must not be written back.
    if (local && local->autor() && esperandoVez.count(local->autor()->fid())) continue;
    if (local) {
      auto atualizacao = cca::atualizar(*this, *local, *sm, l, ultima, sala, valido);
      const bool atualizada = co_await std::move(atualizacao);
      if (atualizada) mudou = true;
      if (!valido()) co_return;
      ultima = std::max(ultima, local->createdAt);
      continue;
    }

    std::int64_t quando = cca::inteiroEm(*sm, "criada_em") * 1000;
    if (quando <= ultima) quando = ultima + 1;
    const std::string texto = campo::formaDeTexto(*sm, "texto");
    const json& extra = cca::objetoEm(*sm, "extra");
    std::vector<ContentPart> partes;
    ordered_json autor = ordered_json::object();
    std::string papel = "user";
    if (l.tipo == "ia" || l.tipo == "sistema") {
      papel = l.tipo == "ia" ? "assistant" : "system";
      partes.push_back(ContentPart::text(texto));
      autor[l.tipo == "ia" ? "ia" : "aviso"] = true;
    } else {
      if (!texto.empty()) partes.push_back(ContentPart::text(texto));
      auto receber = _anexosRecebidos(sala, *sm, valido);
      std::vector<ContentPart> recebidos = co_await std::move(receber);
      for (auto& p : recebidos) partes.push_back(std::move(p));
      const std::string autorId = campo::formaDeTexto(*sm, "autor_id");
      if (!minhaId.empty() && autorId == minhaId) {
        autor["id"] = minhaId;
        autor["nome"] = eu.second;
      } else {
        autor["id"] = autorId;
        autor["nome"] = campo::formaDeTexto(*sm, "autor_nome");
        autor["foto"] = campo::formaDeTexto(*sm, "autor_foto");
      }
    }
    autor["sid"] = l.id;
    autor["ordem"] = l.ordem;
    if (!valido()) co_return;
    Message m("eq_" + l.id, conversa->id(), papel, std::move(partes), quando, agoraMs());
    m.syncState = "local";
    if (l.tipo == "ia") {
      m.model = campo::formaDeTexto(extra, "modelo");
      if (m.model.empty()) m.model = campo::formaDeTexto(mapaDaSala, "modelo");
      m.sources = _fontesDe(extra);
      m.acoes = _acoesDe(extra, sala);
    } else if (l.tipo != "sistema" && l.estado == "recusado") {
      m.status = "failed";
      m.error = "sem_cota";
    }
    m.definirAutor(cca::comMetadados(std::move(autor), cca::metadadosDa(*sm)));
    auto gravar = db.upsertMessage(m);
    co_await std::move(gravar);
    if (!valido()) co_return;
    indice.mensagens.push_back(std::move(m));
    indice.indexar(indice.mensagens.size() - 1);
    mudou = true;
    ultima = quando;
  }

  // E. After the messages.
  const std::string conversaId = conversa->id();
  if (mudou) {
    // Only the time: a rename or a setting written meanwhile stays.
    auto tocar = db.touchConversation(conversaId, agoraMs());
    co_await std::move(tocar);
    if (!valido()) co_return;
    if (ganchos_.recarregarConversaExterna) {
      auto recarregar = ganchos_.recarregarConversaExterna(conversaId);
      co_await std::move(recarregar);
      if (!valido()) co_return;
    }
    if (ganchos_.atualizarConversas) {
      auto atualizarLista = ganchos_.atualizarConversas();
      co_await std::move(atualizarLista);
      if (!valido()) co_return;
    }
  }

  if (copia) {
    std::optional<std::string> modelo;
    if (campo::formaDeTexto(mapaDaSala, "onde") != "pc") modelo = campo::formaDeTexto(mapaDaSala, "modelo");
    const json& ajustes = cca::objetoEm(mapaDaSala, "ajustes");
    auto opcional = [&](const char* chave) -> std::optional<std::string> {
      if (!campo::membro(ajustes, chave)) return std::nullopt;
      return campo::formaDeTexto(ajustes, chave);
    };
    std::optional<std::vector<std::string>> mcps;
    if (const json* x = campo::membro(ajustes, "mcps"); x && x->is_array()) mcps = campo::textos(ajustes, "mcps");
    if (ganchos_.ajustarConversa) {
      auto ajustar = ganchos_.ajustarConversa(conversaId, std::move(mcps), std::move(modelo), opcional("thinking"),
                                              opcional("web"));
      co_await std::move(ajustar);
      if (!valido()) co_return;
    }
    const std::string nome = campo::formaDeTexto(mapaDaSala, "nome");
    if (!nome.empty() && nome != conversa->title && ganchos_.renomear) {
      auto renomear = ganchos_.renomear(conversaId, nome);
      co_await std::move(renomear);
      if (!valido()) co_return;
    }
  }

  if (!novo.marcadorFeito && completo && campo::membro(resposta, "sala") && campo::membro(resposta, "sala")->is_object()) {
    novo.marcadorFeito = true;
    novo.naoLidas = cca::inteiroEm(mapaDaSala, "nao_lidas");
    std::vector<const json*> alheias;
    for (const json* sm : mensagens) {
      const cca::Leitura l = cca::lerMensagem(*sm);
      if (l.tipo == "sistema" || l.estado == "na_fila" || campo::booleano(*sm, "apagada", false)) continue;
      if (!minhaId.empty() && campo::formaDeTexto(*sm, "autor_id") == minhaId) continue;
      alheias.push_back(sm);
    }
    novo.primeiraNaoLida.reset();
    if (novo.naoLidas > 0 && !alheias.empty()) {
      const auto n = static_cast<std::int64_t>(alheias.size());
      const json& alvo = *alheias[static_cast<std::size_t>(std::clamp<std::int64_t>(n - novo.naoLidas, 0, n - 1))];
      const std::string sid = campo::formaDeTexto(alvo, "id");
      const std::string cid = campo::formaDeTexto(alvo, "cid");
      const Message* m = indice.achar(indice.porSid, sid);
      if (!m && !cid.empty()) m = indice.achar(indice.porId, cid);
      if (m) novo.primeiraNaoLida = m->id();
    }
  }
  if (!valido()) co_return;

  bool compartilhamentoMudou = false;
  const json* ativo = campo::membro(mapaDaSala, "compartilhamento_ativo");
  if (ativo && ativo->is_boolean() && ativo->get<bool>() && _privadas().count(sala)) {
    _privadas().erase(sala);
    const std::string origem = campo::formaDeTexto(mapaDaSala, "origem");
    if (!origem.empty()) _vincular(origem, sala);
    auto guardar = _guardar();
    co_await std::move(guardar);
    if (!valido()) co_return;
    compartilhamentoMudou = true;
  } else if (ativo && ativo->is_boolean() && !ativo->get<bool>()) {
    _privadas().insert(sala);
    _finsPendentes().erase(sala);
    _desvincularSala(sala);
    if (salaAoVivo == sala) {
      salaAoVivo.reset();
      ++geracaoAoVivo;
      CaixaDaEquipe::instance().salaAberta.reset();
    }
    auto guardar = _guardar();
    co_await std::move(guardar);
    if (!valido()) co_return;
    compartilhamentoMudou = true;
  }

  if (!valido()) co_return;
  salas[sala] = std::move(novo);
  if (_registrarPapel(sala, salas[sala].sala)) base::disparar(_guardar(), "guardar o papel na sala");
  if (ligado_) _agendarExpiracaoDaPresenca();
  _marcarVista(sala, conversaId, maior);
  if (compartilhamentoMudou) {
    _aoMudarApp();
    if (ganchos_.notificarApp) ganchos_.notificarApp();
  }
  notifyListeners();
}

base::Tarefa<std::optional<Conversation>> ChatCompartilhado::_conversaLocal(std::string sala, Teste aindaValido) {
  auto passa = [&] { return !aindaValido || aindaValido(); };
  if (!passa() || !ganchos_.db) co_return std::nullopt;
  Db& db = *ganchos_.db;
  std::vector<std::string> ligadas;
  for (const auto& id : ordemDasOrigens) {
    auto it = origens.find(id);
    if (it != origens.end() && it->second == sala) ligadas.push_back(id);
  }
  for (const auto& id : ligadas) {
    auto ler = db.getConversation(id);
    std::optional<Conversation> c = co_await std::move(ler);
    if (!passa()) co_return std::nullopt;
    if (c) co_return c;
  }
  const auto daCaixa = CaixaDaEquipe::instance().porId(sala);
  if (const std::string origem = daCaixa ? daCaixa->origem() : std::string(); !origem.empty()) {
    auto ler = db.getConversation(origem);
    std::optional<Conversation> c = co_await std::move(ler);
    if (!passa()) co_return std::nullopt;
    if (c) co_return c;
  }
  auto ler = db.getConversation("sala_" + sala);
  std::optional<Conversation> c = co_await std::move(ler);
  if (!passa()) co_return std::nullopt;
  co_return c;
}

base::Tarefa<std::optional<Conversation>> ChatCompartilhado::garantirConversa(std::string sala) {
  if (!ganchos_.db || sala.empty()) co_return std::nullopt;
  Db& db = *ganchos_.db;
  const Contexto contexto = capturar(sala);
  const auto daCaixa = CaixaDaEquipe::instance().porId(sala);
  if (daCaixa && _registrarPapel(sala, daCaixa->json())) base::disparar(_guardar(), "guardar o papel na sala");
  const bool encerrada = daCaixa && !daCaixa->compartilhamentoAtivo();

  std::string origem = daCaixa ? daCaixa->origem() : std::string();
  if (origem.empty()) {
    for (const auto& id : ordemDasOrigens) {
      auto it = origens.find(id);
      if (it != origens.end() && it->second == sala) origem = id;
    }
  }
  if (!origem.empty()) {
    auto ler = db.getConversation(origem);
    std::optional<Conversation> dono = co_await std::move(ler);
    if (!mesmoContexto(contexto, sala)) co_return std::nullopt;
    if (dono) {
      if (!encerrada) {
        _vincular(origem, sala);
        base::disparar(_guardar(), "guardar o vínculo da sala");
      } else {
        auto fim = confirmarFimDoCompartilhamento(sala, json{{"sala", daCaixa->json()}});
        co_await std::move(fim);
      }
      co_return dono;
    }
  }

  const std::string id = "sala_" + sala;
  auto ler = db.getConversation(id);
  std::optional<Conversation> copia = co_await std::move(ler);
  if (!mesmoContexto(contexto, sala)) co_return std::nullopt;
  if (!copia) {
    const std::int64_t agora = agoraMs();
    const auto conta = ganchos_.provedorDaConta ? ganchos_.provedorDaConta() : std::nullopt;
    const auto ativo = conta ? conta : ganchos_.provedorAtivo ? ganchos_.provedorAtivo() : std::nullopt;
    std::string titulo = daCaixa ? daCaixa->nome() : std::string();
    if (titulo.empty()) titulo = t("Conversa compartilhada");
    std::string modelo = daCaixa ? campo::formaDeTexto(daCaixa->json(), "modelo") : std::string();
    if (modelo.empty()) modelo = conta && !conta->modelo.empty() ? conta->modelo : "Zerezi";
    Conversation c(id, ganchos_.email ? ganchos_.email() : std::string(), ativo ? ativo->id : std::string(), modelo,
                   titulo, agora, agora);
    c.tituladaPorIa = true;
    c.thinking = "auto";
    c.web = false;
    c.webMode = "auto";
    c.vision = true;
    c.sincroniza = false;
    c.segundoPlano = false;
    auto gravar = db.upsertConversation(c);
    co_await std::move(gravar);
    if (!mesmoContexto(contexto, sala)) co_return std::nullopt;
    copia = c;
    // The copy is there at once; a slow first sync goes on by itself.
    auto pronto = std::make_shared<base::Sinal>();
    base::disparar(cca::sincronizarEAvisar(this, sala, pronto), "sincronizar a sala nova");
    base::disparar(cca::esperarEAvisar(esperar(cca::kEsperaDaPrimeiraSincronia), pronto),
                   "esperar a primeira sincronia da sala");
    co_await pronto->esperar();
    if (!mesmoContexto(contexto, sala)) co_return std::nullopt;
  }
  if (encerrada) {
    auto fim = confirmarFimDoCompartilhamento(sala, json{{"sala", daCaixa->json()}});
    co_await std::move(fim);
  }
  auto reler = db.getConversation(id);
  std::optional<Conversation> lida = co_await std::move(reler);
  co_return lida ? lida : copia;
}

std::vector<WebSource> ChatCompartilhado::_fontesDe(const nlohmann::json& extra) {
  std::vector<WebSource> r;
  const json* fontes = campo::membro(extra, "fontes");
  if (!fontes || !fontes->is_array()) return r;
  for (const auto& f : *fontes) {
    if (!f.is_object()) continue;
    try {
      r.push_back(WebSource::fromJson(ordered_json(f)));
    } catch (const std::exception&) {
      // One source that does not read is dropped alone.
    }
  }
  return r;
}

std::vector<AcaoDaIa> ChatCompartilhado::_acoesDe(const nlohmann::json& extra, const std::string& sala) {
  std::vector<AcaoDaIa> r;
  const json* acoes = campo::membro(extra, "acoes");
  if (!acoes || !acoes->is_array()) return r;
  std::vector<ordered_json> objetos;
  for (const auto& a : *acoes)
    if (a.is_object()) objetos.emplace_back(a);
  for (const auto& a : miniaturas_compartilhadas::limparAcoesCompartilhadas(objetos, sala)) {
    try {
      r.push_back(AcaoDaIa::fromJson(a));
    } catch (const std::exception&) {
      // One action that does not read is dropped alone.
    }
  }
  return r;
}

} // namespace zerezi
