#include "app/estado/familias/operacoes_da_biblioteca.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "app/biblioteca/operacoes_privado.hpp"
#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/filas/estado_filas_prompts.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace biblioteca {

bool pertence(const Conversation& c, const std::string& contaDaLista) {
  const std::string dono = base::minusculasAscii(base::aparar(c.conta));
  return dono.empty() || dono == contaDaLista;
}

} // namespace biblioteca

using biblioteca::GuardaDaConta;
using biblioteca::pertence;

namespace {

struct Motor {
  std::string id;
  std::string modelo;
};

std::optional<Motor> motorDe(const ProviderProfile* p) {
  if (!p) return std::nullopt;
  return Motor{p->id(), p->model};
}

} // namespace

base::Tarefa<Conversation> OperacoesDaBiblioteca::newConversation(OpcoesDaNovaConversa opcoes) {
  auto& s = app();
  ++s.geracaoDaTela;
  // Copied now: the provider list may change while we wait.
  const std::optional<Motor> motor = motorDe(opcoes.provider ? opcoes.provider : s.activeProvider());
  auto& projetos = Projetos::instance();
  if (opcoes.projeto) {
    auto ir = projetos.irPara(*opcoes.projeto);
    co_await std::move(ir);
  }
  std::optional<Conversation> vazia;
  if (opcoes.reaproveitarVazia) {
    auto busca = s.db.conversaVazia();
    vazia = co_await std::move(busca);
    // An empty conversation of another account stays where it is.
    if (vazia && !pertence(*vazia, s.contaDasConversas())) vazia.reset();
  }
  const std::string projeto = opcoes.projeto ? *opcoes.projeto : (projetos.atual ? projetos.atual->nome : "");
  const bool zu = s.store.defaultZu();
  const bool codigo = !projeto.empty() && !zu;

  Conversation c = vazia ? *vazia : Conversation(AppState::newId(), s.contaDasConversas(), "", "", "", 0, 0);
  if (vazia) {
    const bool trocaMotor = motor && (c.providerId != motor->id || c.model != motor->modelo);
    if (trocaMotor || c.projeto != projeto || c.zu != zu || c.codigo != codigo) {
      if (trocaMotor) {
        c.providerId = motor->id;
        c.model = motor->modelo;
      }
      c.projeto = projeto;
      c.zu = zu;
      c.codigo = codigo;
      auto escrita = s.db.upsertConversation(c);
      co_await std::move(escrita);
    }
  } else {
    const std::int64_t agora = AppState::nowMs();
    c = Conversation(AppState::newId(), s.contaDasConversas(), motor ? motor->id : "", motor ? motor->modelo : "",
                     "Nova conversa", agora, agora);
    c.systemPrompt.clear();
    c.revision = 0;
    c.pinned = false;
    c.syncState = "local";
    c.tituladaPorIa = false;
    c.thinking = s.store.defaultThinking();
    c.web = s.store.defaultWeb();
    c.webMode = s.store.defaultWebMode();
    c.vision = s.store.defaultVision();
    c.zu = zu;
    c.codigo = false;
    c.projeto = projeto;
    c.sincroniza = true;
    c.segundoPlano = false;
  }

  s.current = c;
  s.messages.clear();
  // The blank chat's MCP choice goes with it.
  if (s.mcpsEscolhidos.erase("")) s.mcpsEscolhidos.insert(c.id());
  auto mcps = s._adotarMcpsDaTelaLimpa(c.id());
  co_await std::move(mcps);
  s.notifyListeners();

  if (!vazia) {
    auto primeira = s.db.upsertConversation(c);
    co_await std::move(primeira);
    if (c.zu) {
      auto zuDesligado = s.store.setDefaultZu(false);
      co_await std::move(zuDesligado);
    }
    if (!c.projeto.empty() && !c.zu) {
      c.codigo = true;
      if (s.current && s.current->id() == c.id()) s.current->codigo = true;
      auto segunda = s.db.upsertConversation(c);
      co_await std::move(segunda);
      s.conectarEReligar(c.id(), c.projeto);
    }
  }
  auto ativa = s.store.setActiveConversation(c.id());
  co_await std::move(ativa);
  auto lista = s.refreshConversations();
  co_await std::move(lista);
  co_return c;
}

base::Tarefa<void> OperacoesDaBiblioteca::openConversation(std::string id, OpcoesDeAbertura opcoes) {
  auto& s = app();
  const GuardaDaConta guarda = GuardaDaConta::de(s);
  const std::optional<std::string> abertaAntes = s.current ? std::optional<std::string>(s.current->id()) : std::nullopt;
  if (opcoes.notify) ++s.geracaoDaTela;
  const std::int64_t bilhete = s.geracaoDaTela;

  auto leitura = s.db.getConversation(id);
  std::optional<Conversation> c = co_await std::move(leitura);
  if (!guarda.vale()) co_return;
  if (c && !pertence(*c, guarda.conta)) co_return;

  if (opcoes.notify && c && (c->segundoPlano || !c->conversaPaiId.empty())) {
    if (c->conversaPaiId.empty()) co_return;
    auto existe = s.db.conversationExists(c->conversaPaiId);
    const bool paiExiste = co_await std::move(existe);
    if (paiExiste && guarda.vale()) {
      auto pai = openConversation(c->conversaPaiId, OpcoesDeAbertura{true, opcoes.persistirComoAtiva});
      co_await std::move(pai);
    }
    co_return;
  }

  auto lista = s.db.listMessages(id);
  std::vector<Message> mensagens = co_await std::move(lista);
  if (!guarda.vale() || bilhete != s.geracaoDaTela) co_return;
  if (!opcoes.notify) {
    const std::optional<std::string> abertaAgora =
        s.current ? std::optional<std::string>(s.current->id()) : std::nullopt;
    if (abertaAgora != abertaAntes) co_return;
  }

  // Code mode without a project is a leftover; the workspace sync settles the rest.
  if (c && !mensagens.empty() && c->projeto.empty() && !c->zu && c->codigo) {
    c->codigo = false;
    auto escrita = s.db.upsertConversation(*c);
    co_await std::move(escrita);
    if (!guarda.vale()) co_return;
    base::disparar(s.sincronizarEspaco(), "sincronização do espaço");
  }

  if (!guarda.vale()) co_return;
  if (opcoes.notify && c && s.conversaSemMotor(&*c)) {
    auto mover = s._realocarConversa(*c, t("IA local desligada — continuando no Zerezi."),
                                     t("A IA local está desligada. Escolha outro modelo no topo da conversa."));
    co_await std::move(mover);
    if (!guarda.vale() || bilhete != s.geracaoDaTela) co_return;
    auto relida = s.db.getConversation(id);
    if (auto nova = co_await std::move(relida)) c = std::move(nova);
  }

  if (!guarda.vale()) co_return;
  if (c) {
    auto it = s.sessoes.find(id);
    if (it != s.sessoes.end() && it->second && it->second->gerando && it->second->viva) {
      mensagens = AppState::retratoComMensagemViva(mensagens, *it->second->viva);
    }
  }
  s.current = c;
  s.messages = std::move(mensagens);
  {
    auto fila = s._restaurarFila(id);
    co_await std::move(fila);
  }
  if (c) {
    auto compartilhada = filasDoEstado(s).prepararFilaCompartilhada(*c);
    co_await std::move(compartilhada);
  }

  if (!guarda.vale()) co_return;
  auto projeto = Projetos::instance().irPara(c ? c->projeto : std::string());
  co_await std::move(projeto);

  if (!guarda.vale() || bilhete != s.geracaoDaTela || !s.current || s.current->id() != id) co_return;
  if (s.religadorDe && *s.religadorDe != id) s._pararReligador();
  if (opcoes.notify && !s.current->projeto.empty()) s.conectarEReligar(id, s.current->projeto);
  if (opcoes.persistirComoAtiva) {
    auto ativa = s.store.setActiveConversation(id);
    co_await std::move(ativa);
  }
  if (opcoes.notify) s.notifyListeners();
}

base::Tarefa<void> OperacoesDaBiblioteca::updateCurrent(AjusteDaConversaAtual ajuste) {
  auto& s = app();
  if (!s.current) co_return;
  Conversation& c = *s.current;
  bool trocaMotor = false;
  if (ajuste.model && *ajuste.model != c.model) {
    trocaMotor = true;
  } else if (ajuste.providerId && *ajuste.providerId != c.providerId) {
    trocaMotor = true;
  }
  if (ajuste.model) c.model = *ajuste.model;
  if (ajuste.providerId) c.providerId = *ajuste.providerId;
  if (ajuste.thinking) c.thinking = *ajuste.thinking;
  if (ajuste.webMode) {
    const std::string& m = *ajuste.webMode;
    c.webMode = (m == "auto" || m == "on" || m == "off") ? m : "auto";
    c.web = c.webMode != "off";
  }
  // ZU mode only switches on.
  if (ajuste.zu && *ajuste.zu) c.zu = true;
  c.updatedAt = AppState::nowMs();
  const Conversation copia = c;
  s.notifyListeners();
  auto escrita = s.db.upsertConversation(copia);
  co_await std::move(escrita);
  if (trocaMotor) s._sincronizarModeloDaConversa(copia);
}

base::Tarefa<void> OperacoesDaBiblioteca::recarregarConversaExterna(std::string id) {
  auto& s = app();
  if (!s.current || s.current->id() != id || s._conversaOcupada(id)) co_return;
  const GuardaDaConta guarda = GuardaDaConta::de(s, true);
  auto leitura = s.db.getConversation(id);
  std::optional<Conversation> c = co_await std::move(leitura);
  auto lista = s.db.listMessages(id);
  std::vector<Message> mensagens = co_await std::move(lista);
  if (!guarda.vale() || !c || !pertence(*c, guarda.conta)) co_return;
  if (!s.current || s.current->id() != id || s._conversaOcupada(id)) co_return;

  bool igual = c->updatedAt == s.current->updatedAt && mensagens.size() == s.messages.size();
  for (std::size_t i = 0; igual && i < mensagens.size(); ++i) {
    const Message& a = mensagens[i];
    const Message& b = s.messages[i];
    igual = a.id() == b.id() && a.updatedAt == b.updatedAt && a.status == b.status;
  }
  if (igual) co_return;
  s.current = std::move(c);
  s.messages = std::move(mensagens);
  s.notifyListeners();
}

base::Tarefa<bool> OperacoesDaBiblioteca::abrirConversaPorLink(std::string id) {
  auto& s = app();
  auto local = s.db.getConversation(id);
  std::optional<Conversation> c = co_await std::move(local);
  if (!c) {
    auto remota = s.db.byRemoteId(id);
    c = co_await std::move(remota);
  }
  if (!c) {
    if (!s.syncProvider() || s._idRemotoFoiApagado(id)) co_return false;
    std::optional<std::string> falha;
    try {
      const std::string base = s.syncProvider()->baseUrl;
      auto leituraChave = s.keyOf(s.syncProvider()->id());
      const std::string chave = co_await std::move(leituraChave);
      if (chave.empty() || !s.syncProvider()) co_return false;
      ZiVidu cliente(base, chave, ZiVidu::limitePadrao);
      auto pedido = cliente.get(id);
      ZuConversation remota = co_await std::move(pedido);
      if (s._conversaRemotaFoiApagada(remota)) co_return false;
      auto aplicar = s.aplicarConversaDaConta(s.syncProvider(), remota);
      co_await std::move(aplicar);
      auto atualizar = s.refreshConversations();
      co_await std::move(atualizar);
      auto achada = s.db.byRemoteId(remota.id.empty() ? id : remota.id);
      c = co_await std::move(achada);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const LlmException& e) {
      falha = e.error();
    } catch (const std::exception& e) {
      falha = e.what();
    }
    if (falha) {
      LogLocal::instance().registrar("deep_link_conversa_falhou", {{"conversa", id}, {"erro", *falha}},
                                     NivelDoLog::aviso);
      co_return false;
    }
  }
  if (!c) co_return false;
  const std::string alvo = c->id();
  auto abrir = openConversation(alvo);
  co_await std::move(abrir);
  co_return s.current && s.current->id() == alvo;
}

base::Tarefa<void> OperacoesDaBiblioteca::novoChat() {
  auto& s = app();
  ++s.geracaoDaTela;
  s.mcpsEscolhidos.erase("");
  auto mapa = s.store.mcpsPorConversa();
  mapa.erase("");
  auto mcps = s.store.setMcpsPorConversa(mapa);
  co_await std::move(mcps);
  s.current.reset();
  s.messages.clear();
  s.notifyListeners();
  auto zu = s.store.setDefaultZu(false);
  co_await std::move(zu);
  auto fechar = Projetos::instance().fechar();
  co_await std::move(fechar);
  auto ativa = s.store.setActiveConversation(std::nullopt);
  co_await std::move(ativa);
  s.notifyListeners();
}

bool OperacoesDaBiblioteca::ehCompartilhada(const std::optional<std::string>& id) const {
  // The shared-chat link answers for its rooms; without it nothing is shared.
  if (!id || id->empty()) return false;
  const ChatCompartilhado* chat = nucleo(app()).chatCompartilhado;
  return chat && chat->salaDe(*id).has_value();
}

nlohmann::json OperacoesDaBiblioteca::ajustesDaConversa(const Conversation& conversa) const {
  const auto& s = app();
  std::set<std::string> ids;
  const auto cravados = s.store.mcpsCravados();
  if (auto it = cravados.find(conversa.id()); it != cravados.end()) ids.insert(it->second.begin(), it->second.end());
  const auto escolhidos = s.store.mcpsPorConversa();
  if (auto it = escolhidos.find(conversa.id()); it != escolhidos.end()) ids.insert(it->second.begin(), it->second.end());
  return nlohmann::json{{"mcps", std::vector<std::string>(ids.begin(), ids.end())},
                        {"web", conversa.webMode},
                        {"thinking", conversa.thinking}};
}

std::int64_t OperacoesDaBiblioteca::_instanteDepoisDe(const std::vector<Message>& mensagens) {
  std::int64_t maior = 0;
  for (const auto& m : mensagens) maior = std::max(maior, m.createdAt);
  const std::int64_t agora = AppState::nowMs();
  return agora > maior ? agora : maior + 1;
}

} // namespace zerezi
