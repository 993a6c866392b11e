#include "core/cerebro/cerebro.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/cerebro/pedido_ao_modelo.hpp"
#include "core/resumo_continuidade/resumo_continuidade.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/memoria.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// The last turns a compaction keeps as they are, and the fewest live turns
// worth summarising at all.
constexpr std::size_t kMantidas = 6;
constexpr std::size_t kMinimoParaResumir = 8;

constexpr std::size_t kMinimoParaExtrair = 4;
constexpr std::size_t kTrechoDaExtracao = 12;
constexpr std::size_t kFatosNoPedido = 40;
constexpr std::size_t kMemoriaMinima = 8;
constexpr std::size_t kMemoriaMaxima = 240;
constexpr std::int64_t kNovasPorVez = 5;
constexpr std::size_t kMemoriasNoPrompt = 40;

const char* const kInstrucaoDaExtracao =
    "Extraia fatos DURÁVEIS sobre a pessoa que valham para conversas futuras: nome, profissão, projetos, "
    "ferramentas que usa, preferências de resposta, restrições, pessoas e lugares importantes. Ignore o assunto "
    "passageiro da conversa, perguntas e qualquer coisa que só valha para hoje. Nunca guarde senha, chave, cartão "
    "ou documento. Responda SÓ com um array JSON de strings curtas em português. Se não houver nada novo, "
    "responda [].";

std::string novoId() {
  gchar* u = g_uuid_string_random();
  std::string id(u);
  g_free(u);
  return id;
}

std::int64_t agoraMs() { return g_get_real_time() / 1000; }

std::string contaNormalizada(std::string_view conta) { return base::minusculasAscii(base::aparar(conta)); }

// "-", "*" or "•" with the white space around it, at the start of a line.
std::string semMarcador(std::string linha) {
  std::size_t i = 0;
  while (i < linha.size() && g_ascii_isspace(linha[i])) ++i;
  static constexpr std::string_view kPonto = "•";
  if (i < linha.size() && (linha[i] == '-' || linha[i] == '*')) {
    ++i;
  } else if (linha.compare(i, kPonto.size(), kPonto) == 0) {
    i += kPonto.size();
  }
  return base::aparar(std::string_view(linha).substr(i));
}

} // namespace

std::int64_t estimarTokens(std::string_view texto) {
  const std::size_t n = base::comprimentoUtf16(texto);
  if (n == 0) return 0;
  // n / 3.4 rounded up, in whole numbers: ⌈10n / 34⌉.
  return static_cast<std::int64_t>((n * 10 + 33) / 34);
}

base::Tarefa<std::string> Cerebro::_perguntar(std::string chave, std::string pergunta, std::string sistema,
                                              std::string modelo, ProviderProfile perfil) {
  auto pedido = pedirAoModelo(std::move(chave), std::move(perfil), std::move(modelo), std::move(sistema),
                              std::move(pergunta));
  co_return co_await std::move(pedido);
}

bool Cerebro::precisaCompactar(const std::vector<Message>& mensagens, std::int64_t janela,
                               std::optional<bool> forcar, std::int64_t limite, std::int64_t usados,
                               bool autoCompact) {
  if (!forcar.value_or(autoCompact)) return false;
  std::size_t vivas = 0;
  std::int64_t tokens = 0;
  for (const auto& m : mensagens) {
    if (m.compacted || m.role == "summary") continue;
    ++vivas;
    tokens += estimarTokens(m.text());
  }
  if (vivas < kMinimoParaResumir) return false;
  // 0.85 of the window, in whole numbers: 20 × used ≥ 17 × window.
  if (janela > 0 && static_cast<long double>(usados) * 20 >= static_cast<long double>(janela) * 17) return true;
  return tokens > limite;
}

base::Tarefa<std::optional<Message>> Cerebro::compactar(Db& db, const Store& store, std::string chave,
                                                        Conversation conversa, std::vector<Message>& mensagens,
                                                        std::string modelo, ProviderProfile perfil,
                                                        std::function<bool()> identidadeValida) {
  // Who this works for; any change of it while the model thinks drops the
  // summary rather than write it over another account's or changed history.
  const std::string contaLocal = contaNormalizada(store.contaLocal());
  const std::int64_t geracao = store.geracaoDaConta();
  const std::string dona = conversa.conta;
  if (!contaNormalizada(dona).empty() && contaNormalizada(dona) != contaLocal) co_return std::nullopt;
  const Store* s = &store;
  auto mesmaConta = [s, contaLocal, geracao] {
    return s->geracaoDaConta() == geracao && contaNormalizada(s->contaLocal()) == contaLocal;
  };

  std::vector<Message> turnos;
  std::string anterior;
  for (const auto& m : mensagens) {
    if (m.conversationId != conversa.id()) continue;
    if (m.role == "summary") anterior = m.text();
    if ((m.role == "user" || m.role == "assistant") && !m.compacted) turnos.push_back(m);
  }
  std::stable_sort(turnos.begin(), turnos.end(),
                   [](const Message& a, const Message& b) { return a.createdAt < b.createdAt; });
  if (turnos.size() < kMinimoParaResumir) co_return std::nullopt;
  turnos.erase(turnos.end() - static_cast<std::ptrdiff_t>(kMantidas), turnos.end());
  std::vector<std::string> ids;
  std::map<std::string, std::int64_t> revisoes;
  for (const auto& m : turnos) {
    ids.push_back(m.id());
    revisoes[m.id()] = m.updatedAt;
  }

  // The summary is the portable continuity text a coding project keeps too,
  // in the interface language.
  const std::string idioma = Idioma::atual();
  auto pedir = _perguntar(std::move(chave), ResumoContinuidade::transcricao(turnos, anterior),
                          ResumoContinuidade::instrucao(idioma), modelo, std::move(perfil));
  const std::string resposta = co_await std::move(pedir);
  const std::optional<std::string> formatado = ResumoContinuidade::formatar(resposta, idioma);
  if (!formatado) co_return std::nullopt;

  if (!mesmaConta() || (identidadeValida && !identidadeValida())) co_return std::nullopt;
  auto reler = db.getConversation(conversa.id());
  const std::optional<Conversation> agora = co_await std::move(reler);
  if (!agora || agora->conta != dona || !mesmaConta()) co_return std::nullopt;

  Message resumo(novoId(), conversa.id(), "summary", {ContentPart::text(*formatado)}, turnos.back().createdAt + 1,
                 agoraMs());
  resumo.status = "completed";
  resumo.model = modelo;
  resumo.syncState = "local";
  std::function<bool()> valida = [mesmaConta, extra = std::move(identidadeValida)] {
    return mesmaConta() && (!extra || extra());
  };
  const std::set<std::string> resumidas(ids.begin(), ids.end());
  auto gravar = db.salvarCompactacao(dona, std::move(ids), resumo, std::move(revisoes), std::move(valida));
  co_await std::move(gravar);
  for (auto& m : mensagens)
    if (m.conversationId == conversa.id() && resumidas.count(m.id())) m.compacted = true;
  co_return resumo;
}

std::vector<std::string> Cerebro::_lerLista(const std::string& resposta) {
  const std::string texto = base::aparar(resposta);
  std::string json = texto;
  const auto abre = texto.find('[');
  const auto fecha = texto.rfind(']');
  if (abre != std::string::npos && fecha != std::string::npos && fecha > abre)
    json = texto.substr(abre, fecha - abre + 1);
  std::vector<std::string> r;
  const auto j = nlohmann::json::parse(json, nullptr, false);
  if (!j.is_discarded()) {
    if (!j.is_array()) return r;
    for (const auto& v : j) {
      std::string item = v.is_string() ? v.get<std::string>() : v.dump();
      if (!base::aparar(item).empty()) r.push_back(std::move(item));
    }
    return r;
  }
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    auto fim = texto.find('\n', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string linha = semMarcador(texto.substr(inicio, fim - inicio));
    if (base::comprimentoUtf16(linha) >= 9 && linha.back() != ':') r.push_back(std::move(linha));
    inicio = fim + 1;
  }
  return r;
}

std::string Cerebro::sistemaDaExtracao(const std::vector<std::string>& guardados) {
  std::string r = kInstrucaoDaExtracao;
  if (guardados.empty()) return r;
  r += "\n\nJá está guardado (não repita):\n";
  for (std::size_t i = 0; i < guardados.size(); ++i) r += (i ? "\n- " : "- ") + guardados[i];
  return r;
}

base::Tarefa<std::int64_t> Cerebro::extrair(Db& db, const Store& store, std::string chave,
                                            std::vector<Message> mensagens, std::string modelo, std::string origem,
                                            ProviderProfile perfil) {
  if (!store.memoriaAtiva()) co_return 0;
  const std::string conta = contaNormalizada(store.contaLocal());
  std::vector<std::pair<std::string, std::string>> elegiveis;
  for (const auto& m : mensagens) {
    if (m.role == "summary") continue;
    const std::string texto = m.text();
    if (mensagemDeContextoInterno(texto)) continue;
    std::string publico = base::aparar(textoPublicoDoModelo(texto));
    if (publico.empty()) continue;
    elegiveis.emplace_back(m.role == "assistant" ? "Assistente" : "Usuário", std::move(publico));
  }
  if (elegiveis.size() < kMinimoParaExtrair) co_return 0;
  std::string trecho;
  for (std::size_t i = elegiveis.size() > kTrechoDaExtracao ? elegiveis.size() - kTrechoDaExtracao : 0;
       i < elegiveis.size(); ++i) {
    if (!trecho.empty()) trecho += "\n";
    trecho += elegiveis[i].first + ": " + elegiveis[i].second;
  }

  auto listar = db.listMemorias(conta);
  const std::vector<Memoria> guardadas = co_await std::move(listar);
  std::vector<std::string> fatos;
  std::set<std::string> conhecidas;
  for (const auto& m : guardadas) {
    if (fatos.size() < kFatosNoPedido) fatos.push_back(m.texto);
    conhecidas.insert(m.chave());
  }
  auto pedir = _perguntar(std::move(chave), std::move(trecho), sistemaDaExtracao(fatos), std::move(modelo),
                          std::move(perfil));
  const std::string resposta = co_await std::move(pedir);

  std::int64_t novas = 0;
  for (const auto& bruto : _lerLista(resposta)) {
    std::string texto = base::aparar(bruto);
    const std::size_t n = base::comprimentoUtf16(texto);
    if (n < kMemoriaMinima || n > kMemoriaMaxima) continue;
    // The instruction asks the model to keep no secret; one that still
    // looks like a key, token or password is never stored.
    if (RedatorDeSegredos::redigir(texto) != texto) continue;
    Memoria m(novoId(), std::move(texto));
    if (!conhecidas.insert(m.chave()).second) continue;
    m.conta = conta;
    m.origem = origem;
    m.ativa = true;
    m.automatica = true;
    m.remoteRevision = 0;
    m.syncState = "local";
    m.createdAt = m.updatedAt = agoraMs();
    auto gravar = db.upsertMemoria(std::move(m));
    co_await std::move(gravar);
    if (++novas >= kNovasPorVez) break;
  }
  co_return novas;
}

base::Tarefa<std::string> Cerebro::blocoDeMemoria(Db& db, std::string conta, bool memoriaAtiva) {
  if (!memoriaAtiva) co_return std::string();
  auto listar = db.listMemorias(std::move(conta), true);
  const std::vector<Memoria> memorias = co_await std::move(listar);
  if (memorias.empty()) co_return std::string();
  std::string r = "O que você já sabe sobre esta pessoa (memória privada da conta, com cache neste aparelho):";
  for (std::size_t i = 0; i < memorias.size() && i < kMemoriasNoPrompt; ++i) r += "\n- " + memorias[i].texto;
  r += "\nUse isso só quando for útil. Não recite a lista nem diga que tem memória.";
  co_return r;
}

} // namespace zerezi
