// The room's queue on this device: a member's prompt goes to the room, waits
// for its turn there, and when the turn comes this computer answers it with
// the member's own provider, streaming the answer into the room in pulses
// and closing it with an end report.
#include "equipe/chat_compartilhado.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <glib.h>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/banco/db.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/web_source.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "llm/entorno/recusa_da_conta.hpp"
#include "rede/chave_na_origem.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace chat_compartilhado_vez_detalhe {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::chrono::milliseconds kPrazoDoPedido = 45s;
constexpr std::chrono::milliseconds kPrazoDaVez = 40s;
constexpr std::chrono::milliseconds kPrazoDoPulso = 15s;
constexpr std::chrono::milliseconds kPrazoDoFim = 20s;
constexpr std::chrono::milliseconds kTique = 700ms;
constexpr std::chrono::milliseconds kPausada = 10s;
constexpr std::int64_t kPulsoDeVidaMs = 15000;
constexpr int kEsperaDaVez = 20;
constexpr std::uintmax_t kTetoDoAnexo = 4u * 1024u * 1024u;
constexpr std::size_t kTetoDeFontes = 20;
constexpr int kTentativasDoFim = 6;

// An id the service may send as text or as a number.
template <typename J>
std::string comoTexto(const J& objeto, const char* chave) {
  auto it = objeto.find(chave);
  if (it == objeto.end()) return {};
  if (it->is_string()) return it->template get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->template get<std::int64_t>());
  if (it->is_number_unsigned()) return std::to_string(it->template get<std::uint64_t>());
  return {};
}

// 2, 4, 6, 8 and 10 s for the first failures in a row, then 15 s.
std::chrono::milliseconds esperaAposFalha(int falhas) {
  if (falhas <= 5) return std::chrono::seconds(2 * falhas);
  return 15s;
}

// A fraction cut toward zero; a number past 64 bits held at the edge.
std::int64_t posicaoDa(const json& resposta) { return base::campo::inteiro(resposta, "posicao").value_or(0); }

ordered_json autorDe(const Message& m) {
  if (auto a = m.autor(); a && a->mapa().is_object()) return a->mapa();
  return ordered_json::object();
}

// The old map with the keys of `por cima` laid over it.
ordered_json sobrepor(ordered_json mapa, const json& porCima) {
  for (auto it = porCima.begin(); it != porCima.end(); ++it) mapa[it.key()] = it.value();
  return mapa;
}

// What one answer keeps between the ticks of its pulse loop.
struct Resposta {
  ordered_json extra = ordered_json::object();
  std::string extraJson = ordered_json::object().dump();
  std::string textoEnviado;
  std::string extraEnviado;
  std::int64_t ultimoPulso = 0;
  bool terminada = false;
  bool parar = false;
  bool preparando = false;
  bool tiqueOcupado = false;
  std::unique_ptr<base::Sinal> fimDaPreparacao;
  std::unique_ptr<base::Sinal> fimDoTique;
  // What the last preparation was made of: unchanged parts need none.
  std::optional<std::string> modeloPreparado;
  std::vector<AcaoDaIa> acoesPreparadas;
  std::vector<WebSource> fontesPreparadas;
};

// The answer's guard and its way to the room. Everything it sends is sent
// only while the account, the room's link, the account provider and its key
// are the ones the answer began under.
struct Sessao {
  ChatCompartilhado& chat;
  std::string conversaId;
  std::string sala;
  std::string conta;
  std::optional<ChatCompartilhado::Ganchos::Provedor> provedor;
  std::optional<EquipeApi::Credencial> credencial;
  std::unique_ptr<transporte::ClienteHttp> cliente;
  bool chaveConfere = true;

  // The checks that need no key lookup.
  bool atualSemAChave() const {
    if (conta.empty() || chat.chaveDaConta() != conta) return false;
    if (chat.salaDe(conversaId) != sala) return false;
    const auto& g = chat.ganchos();
    std::optional<ChatCompartilhado::Ganchos::Provedor> agora;
    if (g.provedorDaConta) agora = g.provedorDaConta();
    if (agora.has_value() != provedor.has_value()) return false;
    if (agora && (agora->id != provedor->id || agora->baseUrl != provedor->baseUrl)) return false;
    return true;
  }
  // What the media publisher asks between its uploads (it cannot wait).
  bool atualAgora() const { return chaveConfere && atualSemAChave(); }

  base::Tarefa<bool> atual() {
    if (!atualSemAChave()) co_return false;
    if (!credencial || !provedor) co_return true;
    const auto& g = chat.ganchos();
    if (!g.chaveDe) {
      chaveConfere = false;
      co_return false;
    }
    std::string chave;
    try {
      auto ler = g.chaveDe(provedor->id);
      chave = co_await std::move(ler);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      chave.clear();
    }
    chaveConfere = !chave.empty() && chave == credencial->chave && credencial->baseUrl == provedor->baseUrl;
    co_return chaveConfere && atualSemAChave();
  }

  // None when the answer is no longer current: nothing was sent.
  base::Tarefa<std::optional<json>> pedir(std::string caminho, json corpo, std::chrono::milliseconds prazo) {
    auto confere = atual();
    if (!co_await std::move(confere)) co_return std::nullopt;
    if (!credencial) {
      auto pedido = EquipeApi::pedir("POST", std::move(caminho), std::move(corpo), std::nullopt, prazo);
      co_return co_await std::move(pedido);
    }
    if (!cliente) abrirCliente();
    const ZiVidu servico(credencial->baseUrl, credencial->chave, prazo, cliente->sessao());
    auto pedido = servico.equipe("POST", std::move(caminho), std::move(corpo));
    co_return co_await std::move(pedido);
  }

  void abrirCliente() {
    cliente = transporte::newClient();
    transporte::manterChavesNaOrigem(cliente->sessao());
  }
  void fecharCliente() { cliente.reset(); }
};

// Leaves the set however the frame ends.
struct SaiDoConjunto {
  std::set<std::string>& conjunto;
  std::string id;
  ~SaiDoConjunto() { conjunto.erase(id); }
};

bool mudouDesde(const Resposta& r, const Message& viva) {
  return !r.modeloPreparado || *r.modeloPreparado != viva.model || r.acoesPreparadas != viva.acoes ||
         r.fontesPreparadas != viva.sources;
}

base::Tarefa<void> preparar(ChatCompartilhado& chat, Resposta& r, Message viva, std::string sala,
                            MiniaturasCompartilhadas* miniaturas) {
  try {
    auto fazer = chat._extraDa(viva, sala, miniaturas);
    ordered_json extra = co_await std::move(fazer);
    r.extraJson = extra.dump();
    r.extra = std::move(extra);
    r.modeloPreparado = viva.model;
    r.acoesPreparadas = viva.acoes;
    r.fontesPreparadas = viva.sources;
  } catch (const base::TarefaCancelada&) {
    // The answer went: nobody reads the result.
  } catch (const std::exception& e) {
    g_debug("[sala] o extra da resposta falhou: %s", e.what());
  }
  r.preparando = false;
  r.fimDaPreparacao->disparar();
}

base::Tarefa<void> esperarAPreparacao(Resposta& r) {
  if (r.preparando && r.fimDaPreparacao) {
    auto espera = r.fimDaPreparacao->esperar();
    co_await espera;
  }
}

base::Tarefa<void> tique(ChatCompartilhado& chat, Sessao& s, Resposta& r, MiniaturasCompartilhadas* miniaturas,
                         base::EscopoDeTarefas& preparacoes, const std::string& filaId) {
  auto confere = s.atual();
  if (!co_await std::move(confere)) co_return;
  std::optional<Message> viva;
  if (chat.ganchos().respostaViva) viva = chat.ganchos().respostaViva(s.conversaId);
  const std::string texto = viva ? textoPublicoDoModelo(viva->text()) : r.textoEnviado;
  // An extra whose parts did not move is the one already made; with a
  // publisher, a medium that failed to go may go this time.
  if (!r.terminada && viva && !r.preparando && (miniaturas || mudouDesde(r, *viva))) {
    r.preparando = true;
    r.fimDaPreparacao = std::make_unique<base::Sinal>();
    preparacoes.disparar(preparar(chat, r, *viva, s.sala, miniaturas), "preparar o extra da resposta da sala");
  }
  const bool mudou = texto != r.textoEnviado || r.extraJson != r.extraEnviado;
  if (!mudou && chat.agoraMs() - r.ultimoPulso < kPulsoDeVidaMs) co_return;
  json corpo = json::object();
  const std::string extraJson = r.extraJson;
  if (mudou) {
    corpo["texto"] = texto;
    corpo["extra"] = r.extra;
  }
  try {
    auto pulso = s.pedir(caminhoCodificado({"fila", filaId, "pulso"}), std::move(corpo), kPrazoDoPulso);
    if (co_await std::move(pulso)) {
      r.textoEnviado = texto;
      r.extraEnviado = extraJson;
      r.ultimoPulso = chat.agoraMs();
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // The next tick sends it again.
    g_debug("[sala] pulso da fila %s falhou: %s", filaId.c_str(), e.what());
  }
}

base::Tarefa<void> lacoDoTique(ChatCompartilhado& chat, Sessao& s, Resposta& r, MiniaturasCompartilhadas* miniaturas,
                               base::EscopoDeTarefas& preparacoes, std::string filaId) {
  while (!r.parar) {
    auto espera = chat.esperar(kTique);
    co_await std::move(espera);
    if (r.parar) break;
    r.tiqueOcupado = true;
    r.fimDoTique = std::make_unique<base::Sinal>();
    try {
      auto t = tique(chat, s, r, miniaturas, preparacoes, filaId);
      co_await std::move(t);
    } catch (const base::TarefaCancelada&) {
      r.parar = true;
    } catch (const std::exception& e) {
      g_debug("[sala] tique da resposta falhou: %s", e.what());
    }
    r.tiqueOcupado = false;
    r.fimDoTique->disparar();
  }
}

// Stops the loop; a tick that is running ends first.
base::Tarefa<void> pararOTique(Resposta& r, std::optional<base::EscopoDeTarefas>& laco) {
  r.parar = true;
  if (r.tiqueOcupado && r.fimDoTique) {
    auto espera = r.fimDoTique->esperar();
    co_await espera;
  }
  laco.reset();
}

struct ArquivoDoPedido {
  std::string caminho;
  std::string nome;
  std::string tipo;
};

// On a worker: the files read whole, as base64, leaving out the missing,
// the unreadable and those over the ceiling.
json lerAnexos(const std::vector<ArquivoDoPedido>& arquivos) {
  json lista = json::array();
  for (const auto& a : arquivos) {
    std::error_code erro;
    const std::filesystem::path caminho(a.caminho);
    if (!std::filesystem::is_regular_file(caminho, erro)) continue;
    const std::uintmax_t tamanho = std::filesystem::file_size(caminho, erro);
    if (erro || tamanho > kTetoDoAnexo) continue;
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) continue;
    std::string bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    if (entrada.bad() || bytes.size() > kTetoDoAnexo) continue;
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    lista.push_back({{"base64", base64 ? base64 : ""}, {"nome", a.nome}, {"tipo", a.tipo}});
    g_free(base64);
  }
  return lista;
}

} // namespace chat_compartilhado_vez_detalhe

namespace ccv = chat_compartilhado_vez_detalhe;

base::Tarefa<void> ChatCompartilhado::levarAFila(Conversation conversa, Message mensagem) {
  const std::optional<std::string> sala = salaDe(conversa.id());
  if (!sala || !ganchos_.contexto || !ganchos_.gravar) co_return;
  const std::string antes = ganchos_.contexto();
  // After a wait the hooks may be gone with the state, or the account changed.
  auto mesmaConta = [this, &antes] { return ganchos_.contexto && ganchos_.gravar && ganchos_.contexto() == antes; };

  std::string alvo = ccv::comoTexto(ccv::autorDe(mensagem), "responde_a");
  if (alvo.empty()) alvo = respostaPendente(conversa.id());
  if (!alvo.empty()) {
    mensagem.definirAutor(ccv::sobrepor(ccv::sobrepor(ccv::autorDe(mensagem), eu()), {{"responde_a", alvo}}));
    auto gravar = ganchos_.gravar(mensagem);
    co_await std::move(gravar);
    if (!mesmaConta()) co_return;
  }

  auto ajustes = _levarAjustesDoDono(conversa, *sala);
  co_await std::move(ajustes);
  if (!mesmaConta()) co_return;

  std::optional<std::string> falha;
  nlohmann::json resposta;
  try {
    auto ler = _anexosDoPedido(mensagem);
    nlohmann::json anexos = co_await std::move(ler);
    nlohmann::json corpo{{"texto", mensagem.text()}, {"cid", mensagem.id()}, {"executor", "cliente"},
                         {"anexos", std::move(anexos)}};
    if (!alvo.empty()) corpo["responde_a"] = alvo;
    auto pedido = EquipeApi::pedir("POST", caminhoCodificado({"sala", *sala, "mensagens"}), std::move(corpo),
                                   std::nullopt, ccv::kPrazoDoPedido);
    resposta = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const LlmException&) {
    falha = textoDoErroDaEquipe(std::current_exception());
  } catch (const std::exception&) {
    falha = t("Sem conexão com a conversa compartilhada. Tente de novo.");
  }
  // An answer meant for another account writes nothing here.
  if (!mesmaConta()) co_return;

  if (falha) {
    g_debug("[sala] a mensagem %s nao chegou a fila da sala: %s", mensagem.id().c_str(), falha->c_str());
    mensagem.status = "failed";
    mensagem.error = *falha;
    mensagem.updatedAt = agoraMs();
    auto gravar = ganchos_.gravar(mensagem);
    co_await std::move(gravar);
    if (!mesmaConta()) co_return;
    if (ganchos_.recarregarConversaExterna) {
      auto recarregar = ganchos_.recarregarConversaExterna(conversa.id());
      co_await std::move(recarregar);
    }
    if (ganchos_.notificarApp) ganchos_.notificarApp();
    co_return;
  }

  if (!alvo.empty() && respostaPendente(conversa.id()) == alvo) cancelarResposta(conversa.id());
  const std::string fid = ccv::comoTexto(resposta, "fila_id");
  nlohmann::json aceita{{"sid", ccv::comoTexto(resposta, "id")}, {"fid", fid}};
  // Its place in the room: what its tick and "Lida por" compare the readings
  // with. The polls skip the row while it waits for its turn.
  if (auto o = resposta.find("ordem"); o != resposta.end() && o->is_number_integer() && o->get<std::int64_t>() > 0)
    aceita["ordem"] = *o;
  mensagem.definirAutor(ccv::sobrepor(ccv::sobrepor(ccv::autorDe(mensagem), eu()), aceita));
  mensagem.updatedAt = agoraMs();
  auto gravar = ganchos_.gravar(mensagem);
  co_await std::move(gravar);
  if (!mesmaConta() || fid.empty()) co_return;
  auto turno = _esperarAVez(conversa.id(), *sala, std::move(mensagem), fid);
  co_await std::move(turno);
}

void ChatCompartilhado::dispararLevarAFila(Conversation conversa, Message mensagem) {
  tarefas_->disparar(levarAFila(std::move(conversa), std::move(mensagem)), "levar a mensagem à fila da sala");
}

std::string ChatCompartilhado::respostaPendente(const std::string& conversaId) const {
  auto it = respostasPendentes.find(conversaId);
  if (it == respostasPendentes.end() || it->second.conta != chaveDaConta()) return {};
  return it->second.sid;
}

void ChatCompartilhado::cancelarResposta(const std::string& conversaId) {
  respostasPendentes.erase(conversaId);
  notifyListeners();
}

base::Tarefa<void> ChatCompartilhado::_esperarAVez(std::string conversaId, std::string sala, Message mensagem,
                                                   std::string filaId) {
  if (!esperandoVez.insert(filaId).second) co_return;
  const ccv::SaiDoConjunto sai{esperandoVez, filaId};
  const std::string conta = chaveDaConta();
  const std::string caminho = caminhoCodificado({"fila", filaId, "vez"});
  auto esquecerPosicao = [&] {
    if (posicoes.erase(filaId)) notifyListeners();
  };
  int falhas = 0;
  for (;;) {
    if (conta.empty() || chaveDaConta() != conta) co_return;
    nlohmann::json resposta;
    std::optional<std::optional<int>> falhou;
    try {
      auto pedido = EquipeApi::pedir("POST", caminho, {{"espera", ccv::kEsperaDaVez}}, std::nullopt, ccv::kPrazoDaVez);
      resposta = co_await std::move(pedido);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      falhou = statusDaFalha(std::current_exception());
    }
    if (falhou) {
      if (*falhou == 403 || *falhou == 404) {
        esquecerPosicao();
        co_return;
      }
      ++falhas;
      auto espera = esperar(ccv::esperaAposFalha(falhas));
      co_await std::move(espera);
      continue;
    }
    // Read leniently: a field of another kind is the default, never a throw
    // that would leave the prompt queued with no retry.
    if (base::campo::booleano(resposta, "vez", false)) {
      posicoes.erase(filaId);
      notifyListeners();
      auto responder = _responder(conversaId, sala, std::move(mensagem), filaId, ccv::comoTexto(resposta, "resposta_id"));
      co_await std::move(responder);
      co_return;
    }
    const auto estado = resposta.find("estado");
    const std::string e = estado != resposta.end() && estado->is_string() ? estado->get<std::string>() : "";
    if (e != "na_fila" && e != "pausada") {
      posicoes.erase(filaId);
      notifyListeners();
      auto sync = sincronizar(sala);
      co_await std::move(sync);
      co_return;
    }
    const std::int64_t posicao = ccv::posicaoDa(resposta);
    auto it = posicoes.find(filaId);
    if (it == posicoes.end() || it->second != posicao) {
      posicoes[filaId] = posicao;
      notifyListeners();
    }
    falhas = 0;
    if (e == "pausada") {
      auto espera = esperar(ccv::kPausada);
      co_await std::move(espera);
    }
  }
}

base::Tarefa<void> ChatCompartilhado::_responder(std::string conversaId, std::string sala, Message mensagem,
                                                 std::string filaId, std::string respostaId) {
  if (!ganchos_.db) co_return;
  // The room shows the answer from the moment the turn is granted: the
  // room's apply leaves it to this answer before the first wait here.
  respondendo.insert(respostaId);
  const ccv::SaiDoConjunto sai{respondendo, respostaId};
  auto ler = ganchos_.db->getConversation(conversaId);
  const std::optional<Conversation> conversa = co_await std::move(ler);
  if (!conversa) co_return;

  ccv::Sessao s{*this, conversaId, sala, chaveDaConta(), std::nullopt, std::nullopt, nullptr};
  if (ganchos_.provedorDaConta) s.provedor = ganchos_.provedorDaConta();
  s.credencial = EquipeApi::credencialEmCache();
  if (!s.credencial) {
    try {
      auto credencial = EquipeApi::credencial();
      s.credencial = co_await std::move(credencial);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      s.credencial.reset();
    }
  }
  auto confere = s.atual();
  if (!co_await std::move(confere)) co_return;

  std::unique_ptr<MiniaturasCompartilhadas> miniaturas;
  if (s.credencial) {
    miniaturas = std::make_unique<MiniaturasCompartilhadas>(
        s.credencial->baseUrl, s.credencial->chave, [&s] { return s.atualAgora(); }, filaId, sala,
        ganchos_.pastasDeMidia ? ganchos_.pastasDeMidia() : std::vector<std::string>{}, ganchos_.baixarMidiaPrivada);
    s.abrirCliente();
  }
  ccv::Resposta r;
  r.ultimoPulso = agoraMs();
  // Declared after what they use, so that they go first.
  base::EscopoDeTarefas preparacoes;
  std::optional<base::EscopoDeTarefas> laco;
  laco.emplace();
  laco->disparar(ccv::lacoDoTique(*this, s, r, miniaturas.get(), preparacoes, filaId), "pulsos da resposta da sala");

  std::optional<Message> resposta;
  std::exception_ptr erro;
  try {
    if (!ganchos_.gerarPedido) throw std::runtime_error("sem o estado do aplicativo");
    auto gerar = ganchos_.gerarPedido(*conversa, mensagem);
    resposta = co_await std::move(gerar);
  } catch (const std::exception&) {
    erro = std::current_exception();
  }

  r.terminada = true;
  auto preparada = ccv::esperarAPreparacao(r);
  co_await std::move(preparada);
  auto aindaAtual = s.atual();
  if (!co_await std::move(aindaAtual)) {
    auto parar = ccv::pararOTique(r, laco);
    co_await std::move(parar);
    if (miniaturas) miniaturas->fechar();
    s.fecharCliente();
    co_return;
  }

  const std::string visivel = resposta ? textoPublicoDoModelo(resposta->text()) : std::string();
  const bool falhou = erro || !resposta || resposta->status == "failed" || resposta->status == "cancelled";
  std::string textoDoErro = resposta && resposta->error ? base::aparar(*resposta->error) : std::string();
  if (textoDoErro.empty()) {
    textoDoErro = resposta && resposta->status == "cancelled" ? t("Resposta interrompida.")
                                                              : t("Não consegui responder este pedido agora.");
  }
  bool semCota = false;
  if (falhou) {
    semCota = (resposta && resposta->error && RecusaDaConta::de(*resposta->error)) || (erro && RecusaDaConta::de(erro));
  }
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  if (resposta) {
    auto fazer = _extraDa(*resposta, sala, miniaturas.get());
    extra = co_await std::move(fazer);
  }
  nlohmann::json corpo{{"texto", semCota ? std::string() : visivel}};
  if (semCota) corpo["sem_cota"] = true;
  corpo["extra"] = std::move(extra);
  corpo["tokens"] = resposta ? resposta->tokensIn.value_or(0) + resposta->tokensOut.value_or(0) : 0;
  if (falhou && (base::aparar(visivel).empty() || semCota)) corpo["erro"] = textoDoErro;

  auto parar = ccv::pararOTique(r, laco);
  co_await std::move(parar);
  if (miniaturas) miniaturas->fechar();

  const std::string caminhoDoFim = caminhoCodificado({"fila", filaId, "fim"});
  for (int i = 0; i < ccv::kTentativasDoFim; ++i) {
    try {
      auto fim = s.pedir(caminhoDoFim, corpo, ccv::kPrazoDoFim);
      if (!co_await std::move(fim)) {
        s.fecharCliente();
        co_return;
      }
      break;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[sala] o fim da fila %s falhou (%d): %s", filaId.c_str(), i + 1, e.what());
    }
    auto espera = esperar(std::chrono::seconds(2 + 3 * i));
    co_await std::move(espera);
  }
  s.fecharCliente();
  auto confereNoFim = s.atual();
  if (!co_await std::move(confereNoFim)) co_return;

  if (semCota) {
    if (resposta) {
      auto apagar = ganchos_.db->deleteMessage(resposta->id());
      co_await std::move(apagar);
    }
    // Back in the queue as the turn left it, when it is still stored.
    Message pedido = mensagem;
    auto listar = ganchos_.db->listMessages(conversaId);
    std::vector<Message> guardadas = co_await std::move(listar);
    for (auto& m : guardadas) {
      if (m.id() == mensagem.id()) pedido = std::move(m);
    }
    pedido.status = "queued";
    pedido.updatedAt = agoraMs();
    if (ganchos_.gravar) {
      auto gravar = ganchos_.gravar(std::move(pedido));
      co_await std::move(gravar);
    }
    if (ganchos_.recarregarConversaExterna) {
      auto recarregar = ganchos_.recarregarConversaExterna(conversaId);
      co_await std::move(recarregar);
    }
  } else if (resposta && ganchos_.gravar) {
    resposta->definirAutor({{"sid", respostaId}, {"ia", true}});
    auto gravar = ganchos_.gravar(std::move(*resposta));
    co_await std::move(gravar);
  }
  // The answer id stays in `respondendo` through this sync (the guard above
  // drops it after): an apply that read the messages before the answer
  // carried its room id would otherwise copy the room's answer beside it.
  auto sync = sincronizar(sala);
  co_await std::move(sync);
}

base::Tarefa<nlohmann::ordered_json> ChatCompartilhado::_extraDa(Message mensagem, std::string sala,
                                                                MiniaturasCompartilhadas* miniaturas) {
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  if (!mensagem.model.empty()) extra["modelo"] = mensagem.model;
  if (!mensagem.acoes.empty()) {
    if (miniaturas) {
      auto publicar = miniaturas->acoes(mensagem.acoes);
      extra["acoes"] = co_await std::move(publicar);
    } else {
      std::vector<nlohmann::ordered_json> lista;
      lista.reserve(mensagem.acoes.size());
      for (const auto& a : mensagem.acoes) lista.push_back(a.toJson());
      extra["acoes"] = miniaturas_compartilhadas::limparAcoesCompartilhadas(lista, sala);
    }
  }
  if (!mensagem.sources.empty()) {
    nlohmann::ordered_json fontes = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < mensagem.sources.size() && i < ccv::kTetoDeFontes; ++i)
      fontes.push_back(mensagem.sources[i].toJson());
    extra["fontes"] = std::move(fontes);
  }
  co_return extra;
}

base::Tarefa<nlohmann::json> ChatCompartilhado::_anexosDoPedido(Message mensagem) {
  std::vector<ccv::ArquivoDoPedido> arquivos;
  for (const auto& p : mensagem.parts) {
    if (p.type() != "image" && p.type() != "doc") continue;
    if (!p.path() || p.path()->empty()) continue;
    std::string nome = p.nome() ? base::aparar(*p.nome()) : std::string();
    if (nome.empty()) nome = std::filesystem::path(*p.path()).filename().string();
    const std::string tipo = p.mime() && !p.mime()->empty() ? *p.mime() : "application/octet-stream";
    arquivos.push_back({*p.path(), std::move(nome), tipo});
  }
  if (arquivos.empty()) co_return nlohmann::json::array();
  auto ler = base::emTrabalhador([arquivos = std::move(arquivos)] { return ccv::lerAnexos(arquivos); });
  nlohmann::json anexos = co_await std::move(ler);
  co_return anexos;
}

base::Tarefa<void> ChatCompartilhado::_levarAjustesDoDono(Conversation conversa, std::string sala) {
  nlohmann::json mapa;
  if (auto it = salas.find(sala); it != salas.end()) {
    mapa = it->second.sala;
  } else if (auto daCaixa = CaixaDaEquipe::instance().porId(sala)) {
    mapa = daCaixa->json();
  }
  if (!mapa.is_object()) co_return;
  const std::string conta = chaveDaConta();
  const bool dono = base::campo::booleano(mapa, "sou_dono_conversa", false) ||
                    (!conta.empty() && ccv::comoTexto(mapa, "criada_por") == conta);
  if (!dono) co_return;

  std::optional<Ganchos::Provedor> daConta;
  if (ganchos_.provedorDaConta) daConta = ganchos_.provedorDaConta();
  const bool local = conversa.providerId == "zerezi-local";
  const bool nuvem = daConta && conversa.providerId == daConta->id;
  nlohmann::ordered_json desejado = nlohmann::ordered_json::object();
  desejado["modo"] = conversa.codigo ? "code" : "chat";
  desejado["ajustes"] = ganchos_.ajustesDaConversa ? ganchos_.ajustesDaConversa(conversa) : nlohmann::json::object();
  const std::string modelo = base::aparar(conversa.model);
  if ((local || nuvem) && !modelo.empty()) desejado["modelo"] = modelo;
  if (local && base::campo::booleano(mapa, "sou_host", true)) {
    desejado["onde"] = "pc";
  } else if (nuvem) {
    desejado["onde"] = "nuvem";
  }

  nlohmann::ordered_json atual = nlohmann::ordered_json::object();
  for (const char* chave : {"modo", "ajustes", "modelo", "onde"}) {
    if (std::string_view(chave) != "modo" && std::string_view(chave) != "ajustes" && !desejado.contains(chave))
      continue;
    auto it = mapa.find(chave);
    atual[chave] = it == mapa.end() ? nlohmann::json() : *it;
  }
  if (desejado.dump() == atual.dump()) co_return;

  const Contexto antes = capturar(sala);
  try {
    auto pedido = EquipeApi::pedir("PATCH", caminhoCodificado({"sala", sala}), desejado);
    nlohmann::json resposta = co_await std::move(pedido);
    if (!mesmoContexto(antes, sala) || !resposta.is_object()) co_return;
    salas[sala].sala = std::move(resposta);
    notifyListeners();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // The prompt goes anyway, under the room's current settings.
    g_debug("[sala] os ajustes da sala %s nao foram: %s", sala.c_str(), e.what());
  }
}

base::Tarefa<void> ChatCompartilhado::_retomarMeusPedidos(std::string sala) {
  if (!ganchos_.db) co_return;
  const std::string conta = chaveDaConta();
  auto achar = _conversaLocal(sala);
  const std::optional<Conversation> conversa = co_await std::move(achar);
  if (!conversa || !ganchos_.db || chaveDaConta() != conta) co_return;
  auto listar = ganchos_.db->listMessages(conversa->id());
  const std::vector<Message> mensagens = co_await std::move(listar);
  if (chaveDaConta() != conta) co_return;
  for (const auto& m : mensagens) {
    if (m.role != "user" || m.status != "queued") continue;
    const auto autor = m.autor();
    if (!autor || (!autor->id().empty() && autor->id() != conta)) continue;
    if (!autor->fid().empty()) {
      tarefas_->disparar(_esperarAVez(conversa->id(), sala, m, autor->fid()), "retomar a vez na sala");
    } else {
      dispararLevarAFila(*conversa, m);
    }
  }
}

} // namespace zerezi
