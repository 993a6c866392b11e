#include "app/estado/familias/projetos_remotos.hpp"

#include <cstdio>

#include <glib.h>
#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include "app/estado/familias/espaco_da_conta.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/credencial_ssh_nuvem.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/memoria.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

constexpr auto kPrazo = 20000ms;

void depurarProjetos(const std::string& linha) { std::fprintf(stderr, "%s\n", linha.c_str()); }

bool mesmoDestino(const Servidor& s, const Projeto& p) {
  return base::minusculasAscii(base::aparar(s.host)) == base::minusculasAscii(base::aparar(p.host)) &&
         s.usuario == p.usuario && s.porta == p.porta;
}

// What a vault lookup saw besides its answer: a failure other than "no entry".
struct BuscaNoCofreDaConta {
  bool falhou = false;
  std::string erro;
};

base::Tarefa<nlohmann::json> buscarNoCofre(ZiVidu cliente, std::string conexaoId,
                                           std::shared_ptr<BuscaNoCofreDaConta> estado) {
  try {
    auto pedido = cliente.nuvemChave(conexaoId);
    co_return co_await std::move(pedido);
  } catch (const LlmException& e) {
    // 404 and 410: nothing kept under that id.
    const auto s = e.status();
    if (s && (*s == 404 || *s == 410)) co_return nlohmann::json::object();
    estado->falhou = true;
    estado->erro = e.what();
    throw;
  }
}

std::string horaLocalIso() {
  GDateTime* agora = g_date_time_new_now_local();
  gchar* f = g_date_time_format(agora, "%Y-%m-%dT%H:%M:%S.%f");
  std::string r = f ? f : "";
  g_free(f);
  g_date_time_unref(agora);
  return r;
}

} // namespace

ProjetosRemotos::ProjetosRemotos() : perguntarChaveNaNuvem(perguntarChaveNaNuvemNaTela) {
  // The connections diary belongs to the signed-in account.
  auto vivo = _vivo;
  DiarioDeConexoes::instance().configurar(
      [this, vivo]() -> std::string {
        if (!*vivo || !sincronizacaoDaConta(app()).conta) return {};
        return sincronizacaoDaConta(app()).conta->id;
      },
      [this, vivo](const std::string& conta) -> std::optional<std::string> {
        if (!*vivo) return std::nullopt;
        return nucleo(app()).store.lerDiarioConexoes(conta);
      },
      [this, vivo](std::string conta, std::string texto) -> base::Tarefa<void> {
        if (!*vivo) return [] () -> base::Tarefa<void> { co_return; }();
        return nucleo(app()).store.gravarDiarioConexoes(conta, texto);
      });
}

ProjetosRemotos::~ProjetosRemotos() { *_vivo = false; }

std::string ProjetosRemotos::urlMcpDaCasa() { return enderecoBaseDoServico() + "/mcp/casa"; }

void ProjetosRemotos::_instalarGanchosDosProjetos() {
  auto vivo = _vivo;
  Terminal::conversaAtual() = [this, vivo]() -> std::optional<std::string> {
    if (!*vivo || !nucleo(app()).current) return std::nullopt;
    return nucleo(app()).current->id();
  };
  Terminal::aoAdotarConexao() = [this, vivo](Terminal& t, const Servidor& s) {
    if (*vivo) _adotarConexaoSsh(t, s);
  };
  Terminal::aoReligarPeloCofre() = [this, vivo](Terminal& t, Servidor s) -> base::Tarefa<bool> {
    if (!*vivo) return []() -> base::Tarefa<bool> { co_return false; }();
    return _reconectarTerminalPeloCofre(t, std::move(s));
  };
  auto& projetos = Projetos::instance();
  projetos.aoMudarEspaco = [this, vivo] {
    if (*vivo) _tarefasDosProjetos.disparar(espacoDaConta(app()).sincronizarEspaco(), "sincronizar o espaço");
  };
  projetos.aoAbrirProjeto = [this, vivo](std::string nome) {
    if (*vivo)
      _tarefasDosProjetos.disparar(projetosDasConversas(app()).adotarProjetoAberto(std::move(nome)),
                                   "adotar o projeto aberto");
  };
}

GuardaDaContaRemota ProjetosRemotos::_guardaDaConta() const {
  const auto& s = app();
  GuardaDaContaRemota g;
  if (sincronizacaoDaConta(s).conta) g.contaId = sincronizacaoDaConta(s).conta->id;
  g.contaLocal = nucleo(s).store.contaLocal();
  return g;
}

void ProjetosRemotos::_ouvirTerminal(Terminal& terminal) {
  if (auto it = ouvintesDeTerminais_.find(&terminal); it != ouvintesDeTerminais_.end())
    terminal.removerOuvinte(it->second);
  auto vivo = _vivo;
  ouvintesDeTerminais_[&terminal] = terminal.adicionarOuvinte([this, vivo] {
    if (*vivo) nucleo(app()).notifyListeners();
  });
}

// ---- connecting a conversation to its SSH project ----

base::Tarefa<bool> ProjetosRemotos::conectarProjetoRemoto(std::string conversaId, std::string nome,
                                                          OpcoesDaConexaoRemota opcoes) {
  if (base::aparar(nome).empty()) co_return false;
  auto& projetos = Projetos::instance();
  const auto candidatos = projetos.comNome(nome);
  std::vector<Projeto> escolhidos;
  for (const auto& c : candidatos)
    if (!opcoes.identidadeProjeto || c.identidadeNoCatalogo() == *opcoes.identidadeProjeto) escolhidos.push_back(c);
  std::optional<Projeto> projeto;
  if (escolhidos.size() == 1 && escolhidos.front().onde == OndeMora::ssh) projeto = escolhidos.front();

  Terminal& terminal = Terminais::instance().de(conversaId);
  if (!opcoes.identidadeProjeto && candidatos.size() >= 2) {
    terminal.registrarFalha(t("Há lugares com o mesmo nome. Abra Conexões e selecione o destino."),
                            TipoDaFalhaSsh::passageira);
    co_return false;
  }
  if (!projeto) {
    terminal.registrarFalha(t("Não encontrei esta pasta na sua conta; ressincronize e tente de novo."),
                            TipoDaFalhaSsh::passageira);
    co_return false;
  }
  _ouvirTerminal(terminal);
  if (terminal.conectado()) {
    if (terminal.servidor && mesmoDestino(*terminal.servidor, *projeto)) co_return true;
    terminal.registrarFalha(t("Esta conversa está conectada a outro destino. Abra Conexões."),
                            TipoDaFalhaSsh::passageira);
    co_return false;
  }
  if (terminal.conectando) {
    terminal.registrarFalha(t("Já estou tentando conectar esta pasta agora; aguarde um instante."),
                            TipoDaFalhaSsh::passageira);
    co_return false;
  }
  if (opcoes.forcar) falhasDeSsh.erase(projeto->nome);
  if (falhasDeSsh.count(projeto->nome)) {
    terminal.registrarFalha(t("Já tentei conectar esta pasta e não deu; toque em reconectar para tentar de novo agora."),
                            TipoDaFalhaSsh::passageira);
    co_return false;
  }
  if (!conectandoProjeto.insert(conversaId).second) {
    terminal.registrarFalha(t("Já existe uma conexão em andamento para esta conversa."), TipoDaFalhaSsh::passageira);
    co_return false;
  }
  bool ok = false;
  std::exception_ptr falha;
  try {
    auto tentativa = _conectarProjetoRemoto(conversaId, *projeto);
    ok = co_await std::move(tentativa);
  } catch (...) {
    falha = std::current_exception();
  }
  conectandoProjeto.erase(conversaId);
  nucleo(app()).notifyListeners();
  if (falha) std::rethrow_exception(falha);
  co_return ok;
}

base::Tarefa<bool> ProjetosRemotos::_conectarProjetoRemoto(std::string conversaId, Projeto p) {
  auto& s = app();
  const auto guarda = _guardaDaConta();
  auto mudou = [&] { return _guardaDaConta() != guarda; };
  auto& projetos = Projetos::instance();
  const std::string nome = p.nome;
  const Projeto* projeto = &p;
  Terminal& terminal = Terminais::instance().de(conversaId);
  terminal.limparFalha();
  nucleo(s).notifyListeners();

  // Errors from here on: the vault's (reading the account key, fetching the
  // key) are credential failures; the others take the terminal's kind.
  bool noCofre = false;
  std::string erro;
  try {
    Servidor alvo{projeto->nome, projeto->host, projeto->porta, projeto->usuario, std::nullopt};
    if (auto c = base::aparar(projeto->chave); !c.empty()) alvo.chave = c;
    auto consulta = Terminal::temCredencialLocal(nucleo(s).store, alvo);
    const bool local = co_await std::move(consulta);
    if (mudou()) co_return false;

    std::string falhaLocal;
    if (local) {
      bool conectou = false;
      try {
        auto conexao = terminal.conectar(alvo);
        co_await std::move(conexao);
        conectou = true;
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception&) {
        falhaLocal = base::aparar(terminal.erro.value_or(""));
      }
      if (conectou) {
        if (mudou()) co_return false;
        falhasDeSsh.erase(nome);
        co_return true;
      }
    }
    if (mudou()) co_return false;
    if (projetos.referenciaSshAmbigua(*projeto)) {
      terminal.registrarFalha(t("A referência desta conexão é ambígua. O acesso pela nuvem foi bloqueado."),
                              TipoDaFalhaSsh::passageira);
      co_return false;
    }
    const ProviderProfile* provedor = sincronizacaoDaConta(app()).syncProvider();
    if (!provedor) {
      if (falhaLocal.empty()) {
        terminal.registrarFalha(
            t("Este aparelho não tem a chave SSH e não está conectado à conta Zerezi para buscá-la no cofre."),
            TipoDaFalhaSsh::credencial);
      }
      falhasDeSsh.insert(nome);
      co_return false;
    }
    noCofre = true;
    const std::string base = provedor->baseUrl;
    auto leitura = provedoresEMotores(s).keyOf(provedor->id());
    const std::string chave = co_await std::move(leitura);
    ZiVidu cliente(base, chave, kPrazo);
    if (mudou()) co_return false;
    auto busca = std::make_shared<BuscaNoCofreDaConta>();
    BuscaNoCofre buscar = [cliente, busca](std::string id) { return buscarNoCofre(cliente, std::move(id), busca); };
    auto procura = localizarCredencialSshNuvem(buscar, *projeto, terminal.senhaDaChave, &nucleo(s).store);
    const CredencialSshNuvem credencial = co_await std::move(procura);
    if (mudou()) co_return false;
    if (credencial.pronta()) {
      noCofre = false;
      Servidor doCofre{projeto->nome, projeto->host, projeto->porta, projeto->usuario, std::nullopt};
      std::optional<std::string> senha;
      if (credencial.senha && !credencial.senha->empty()) senha = credencial.senha;
      auto conexao = terminal.conectar(doCofre, credencial.pem, senha);
      co_await std::move(conexao);
      if (mudou()) co_return false;
      falhasDeSsh.erase(nome);
      co_return true;
    }
    if (busca->falhou) throw LlmException(busca->erro);
    if (falhaLocal.empty()) {
      terminal.registrarFalha(t("Não encontrei uma chave SSH para este servidor neste aparelho nem no cofre da conta."),
                              TipoDaFalhaSsh::credencial);
    }
    falhasDeSsh.insert(nome);
    co_return false;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (mudou()) co_return false;
    erro = e.what();
    falhasDeSsh.insert(nome);
    const auto tipo = noCofre ? TipoDaFalhaSsh::credencial : tipoDaFalhaSsh(e);
    const auto atual = base::aparar(terminal.erro.value_or(""));
    if (!atual.empty()) {
      terminal.registrarFalha(atual, tipo);
    } else if (noCofre) {
      terminal.registrarFalha(
          t("Não consegui buscar a chave SSH no cofre da conta. Confira a conexão com o Zerezi e tente novamente."),
          tipo);
    } else {
      terminal.registrarFalha(motivoDaFalha(e), tipo);
    }
  }
  depurarProjetos("[ssh-projeto] nao conectei " + nome + " sozinho: " + erro);
  co_return false;
}

bool ProjetosRemotos::reconectandoProjetoAtual() const {
  const auto& s = app();
  if (!nucleo(s).current) return false;
  if (conectandoProjeto.count(nucleo(s).current->id())) return true;
  const Terminal* t = Terminais::instance().existente(nucleo(s).current->id());
  return t && t->conectando;
}

base::Tarefa<bool> ProjetosRemotos::_reconectarTerminalPeloCofre(Terminal& terminal, Servidor servidor) {
  auto id = Terminais::instance().idDe(terminal);
  if (!id) co_return false;
  for (const auto& p : Projetos::instance().recentes) {
    if (p.onde != OndeMora::ssh || !mesmoDestino(servidor, p)) continue;
    auto tentativa = conectarProjetoRemoto(*id, p.nome, OpcoesDaConexaoRemota{.forcar = true});
    co_return co_await std::move(tentativa);
  }
  co_return false;
}

// ---- adopting a connection and keeping its key ----

void ProjetosRemotos::_adotarConexaoSsh(Terminal& terminal, const Servidor& servidor) {
  _tarefasDosProjetos.disparar(_adotarConexaoSshAgora(servidor, terminal.senhaDaChave), "adotar a conexão SSH");
}

base::Tarefa<void> ProjetosRemotos::_adotarConexaoSshAgora(Servidor servidor, std::optional<std::string> senha) {
  const auto guarda = _guardaDaConta();
  std::optional<Projeto> adotado;
  try {
    auto& projetos = Projetos::instance();
    const auto existente = projetos.porConexaoSsh(servidor.host, servidor.apelido, servidor.porta, servidor.usuario);
    nlohmann::json j = existente ? existente->toJson() : nlohmann::json::object();
    const auto apelido = base::aparar(servidor.apelido);
    if (existente) {
      j["nome"] = existente->nome;
    } else {
      j["nome"] = projetos.nomeDisponivel(apelido.empty() ? servidor.host : apelido);
      j["apelido"] = apelido.empty() ? servidor.host : apelido;
    }
    j["caminho"] = existente ? existente->caminho : "/home/" + servidor.usuario;
    j["onde"] = "ssh";
    j["host"] = servidor.host;
    j["usuario"] = servidor.usuario;
    j["porta"] = servidor.porta;
    j["dono"] = Projetos::esteAparelho();
    const auto chave = base::aparar(servidor.chave.value_or(""));
    j["chave"] = !chave.empty() ? chave : existente ? existente->chave : std::string();
    Projeto projeto = Projeto::fromJson(j);
    auto registro = projetos.registrarSemAbrir(projeto);
    co_await std::move(registro);
    if (_guardaDaConta() == guarda) adotado = std::move(projeto);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    depurarProjetos(std::string("[ssh-projeto] nao adotei a conexao: ") + e.what());
  }
  if (adotado) _tarefasDosProjetos.disparar(_guardarChaveNaNuvem(*adotado, servidor, senha), "guardar a chave SSH");
}

// The key and its passphrase leave this computer only after the person
// agreed once; the answer is kept in `chave_na_nuvem`.
base::Tarefa<bool> ProjetosRemotos::_podeGuardarChaveNaNuvem() {
  auto& store = nucleo(app()).store;
  if (store.chaveNaNuvem()) co_return true;
  if (store.preferencias().contem("chave_na_nuvem")) co_return false;
  // One question at a time; an upload that comes meanwhile waits for the
  // next connection.
  if (perguntandoChave_ || !perguntarChaveNaNuvem) co_return false;
  perguntandoChave_ = true;
  std::optional<bool> resposta;
  try {
    auto pergunta = perguntarChaveNaNuvem();
    resposta = co_await std::move(pergunta);
  } catch (const std::exception& e) {
    depurarProjetos(std::string("[ssh-nuvem] nao perguntei sobre a chave: ") + e.what());
  }
  perguntandoChave_ = false;
  // Nobody to ask (no screen): no upload now, and the question stays open.
  if (!resposta) co_return false;
  auto escrita = store.setChaveNaNuvem(*resposta);
  co_await std::move(escrita);
  co_return *resposta;
}

base::Tarefa<void> ProjetosRemotos::_guardarChaveNaNuvem(Projeto projeto, Servidor servidor,
                                                         std::optional<std::string> senha) {
  const auto guarda = _guardaDaConta();
  try {
    if (projeto.hospedadoNaNuvem() || Projetos::instance().referenciaSshAmbigua(projeto)) co_return;
    const auto caminho = base::aparar(servidor.chave.value_or(""));
    if (caminho.empty()) co_return;
    const ProviderProfile* provedor = sincronizacaoDaConta(app()).syncProvider();
    if (!provedor) co_return;
    const std::string id = provedor->id();
    const std::string base = provedor->baseUrl;
    auto leitura = lerChavePem(caminho);
    const auto pem = co_await std::move(leitura);
    if (!pem) co_return;
    auto consentimento = _podeGuardarChaveNaNuvem();
    if (!co_await std::move(consentimento)) co_return;
    if (_guardaDaConta() != guarda) co_return;
    auto chaveDaConta = provedoresEMotores(app()).keyOf(id);
    const std::string chave = co_await std::move(chaveDaConta);
    if (_guardaDaConta() != guarda) co_return;
    ZiVidu cliente(base, chave, kPrazo);
    auto envio = cliente.nuvemGuardarChave(base::aparar(*pem), projeto.referenciaCofreSsh(), projeto.host,
                                           projeto.porta, senha.value_or(""), projeto.usuario);
    co_await std::move(envio);
    depurarProjetos("[ssh-nuvem] chave de " + projeto.nome + " guardada no cofre da conta");
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    depurarProjetos("[ssh-nuvem] nao guardei a chave de " + projeto.nome + ": " + e.what());
  }
}

base::Tarefa<int> ProjetosRemotos::apagarChavesDoCofre() {
  const ProviderProfile* provedor = sincronizacaoDaConta(app()).syncProvider();
  if (!provedor) co_return 0;
  const std::string base = provedor->baseUrl;
  auto leitura = provedoresEMotores(app()).keyOf(provedor->id());
  const std::string chave = co_await std::move(leitura);
  ZiVidu cliente(base, chave, kPrazo);
  const auto recentes = Projetos::instance().recentes;
  int apagadas = 0;
  for (const auto& p : recentes) {
    if (p.onde != OndeMora::ssh || p.dono == "zerezi") continue;
    const auto ref = p.referenciaCofreSsh();
    bool ok = true;
    try {
      auto pedido = cliente.nuvemDesligar(ref);
      co_await std::move(pedido);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      depurarProjetos("[ssh-nuvem] nao apaguei a chave de " + p.nome + ": " + e.what());
      ok = false;
    }
    if (!ok) continue;
    if (p.nome != ref) {
      // The entry older versions filed under the name.
      try {
        auto pedido = cliente.nuvemDesligar(p.nome);
        co_await std::move(pedido);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception&) {
        LogLocal::instance().registrarFalha("nuvem_desligar_pelo_nome_falhou");
      }
    }
    ++apagadas;
  }
  co_return apagadas;
}

base::Tarefa<void> ProjetosRemotos::esquecerConexao(Projeto projeto) {
  auto& s = app();
  const std::int64_t agora = NucleoDoEstado::_agoraSeg();
  const auto em = nucleo(s).store.projetosEm();
  std::int64_t gravado = 0;
  if (auto it = em.find(projeto.nome); it != em.end()) gravado = it->second;
  auto apagados = nucleo(s).store.projetosApagados();
  apagados[projeto.nome] = gravado < agora ? agora : gravado + 1;
  co_await nucleo(s).store.setProjetosApagados(apagados);
  co_await Projetos::instance().esquecer(projeto);
  co_await listaDeConversas(s).refreshConversations();
  co_await espacoDaConta(s).sincronizarEspaco();
}

void ProjetosRemotos::esquecerFalhasDeSsh() { falhasDeSsh.clear(); }

// ---- chat archives ----

base::Tarefa<void> ProjetosRemotos::_arquivarNoServidorSsh(Conversation conversa, Message resposta) {
  Terminal* terminal = Terminais::instance().existente(conversa.id());
  if (!terminal || !terminal->conectado()) co_return;
  try {
    auto leitura = nucleo(app()).db.listMessages(conversa.id());
    auto mensagens = co_await std::move(leitura);
    for (std::size_t i = 1; i < mensagens.size(); ++i) {
      if (mensagens[i].id() == resposta.id()) {
        mensagens.erase(mensagens.begin() + static_cast<std::ptrdiff_t>(i), mensagens.end());
        break;
      }
    }
    const Message* pergunta = nullptr;
    for (auto it = mensagens.rbegin(); it != mensagens.rend(); ++it) {
      if (it->role == "user") {
        pergunta = &*it;
        break;
      }
    }
    std::string md = "## " + horaLocalIso() + " — " + conversa.title + "\n\n";
    if (pergunta && pergunta->id() != resposta.id()) {
      md += "**Pergunta:**\n" + base::aparar(pergunta->text()) + "\n\n";
    }
    std::string rotulo = _rotuloDoServidor(resposta.model.empty() ? conversa.model : resposta.model);
    if (rotulo.empty()) rotulo = resposta.model.empty() ? conversa.model : resposta.model;
    md += "**Resposta (" + rotulo + "):**\n" + base::aparar(resposta.text()) + "\n\n";
    // The terminal may be gone after the read.
    terminal = Terminais::instance().existente(conversa.id());
    if (!terminal) co_return;
    auto arquivo = terminal->arquivarChat(conversa.id() + ".md", md);
    co_await std::move(arquivo);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    depurarProjetos(std::string("[ssh-projeto] nao arquivei no servidor: ") + e.what());
  }
}

base::Tarefa<void> ProjetosRemotos::_arquivarLocalmente(Conversation conversa) {
  if (conversa.segundoPlano || !arquivarConversaNaCasa) co_return;
  auto leitura = nucleo(app()).db.listMessages(conversa.id());
  auto mensagens = co_await std::move(leitura);
  auto arquivo = arquivarConversaNaCasa(std::move(conversa), std::move(mensagens));
  co_await std::move(arquivo);
}

// ---- the house server and cloud ----

void ProjetosRemotos::_ligarServidorDaCasa(bool forcarCatalogo) {
  _tarefasDosProjetos.disparar(_ligarServidorDaCasaAgora(forcarCatalogo), "ligar o servidor da casa");
}

void ProjetosRemotos::recarregarFerramentasDaCasa() { _ligarServidorDaCasa(true); }

base::Tarefa<void> ProjetosRemotos::_ligarServidorDaCasaAgora(bool forcarCatalogo) {
  auto& s = app();
  const ProviderProfile* provedor = sincronizacaoDaConta(app()).syncProvider();
  if (!provedor || !sincronizacaoDaConta(s).conta) co_return;
  auto leitura = provedoresEMotores(s).keyOf(provedor->id());
  const std::string chave = co_await std::move(leitura);
  auto& mcp = Mcp::instance();
  const auto existentes = mcp.comSlug(kSlugMcpDaCasa);
  if (!existentes.empty()) {
    const auto& casa = existentes.front();
    if (casa.token == chave) {
      if (!casa.ligado) {
        co_await mcp.alternar(casa, true);
      } else if (forcarCatalogo) {
        co_await mcp.conectar(casa);
      }
      co_return;
    }
    co_await mcp.remover(casa);
  }
  co_await nucleo(s).store.setCasaJaOferecida();
  ServidorMcp casa;
  casa.nome = kNomeMcpDaCasa;
  casa.url = urlMcpDaCasa();
  casa.token = chave;
  casa.ligado = true;
  casa.timeoutFerramentaSegundos = 300;
  auto adicao = mcp.adicionar(casa);
  co_await std::move(adicao);
}

base::Tarefa<ResultadoDaNuvemDaCasa> ProjetosRemotos::conectarNuvemDaCasa() {
  auto& s = app();
  const ProviderProfile* provedor = sincronizacaoDaConta(app()).syncProvider();
  if (!provedor) co_return ResultadoDaNuvemDaCasa{t("Entre na sua conta Zerezi."), false};
  const std::string base = provedor->baseUrl;
  std::string motivo;
  try {
    auto leitura = provedoresEMotores(s).keyOf(provedor->id());
    const std::string chave = co_await std::move(leitura);
    ZiVidu cliente(base, chave, kPrazo);
    auto pedido = cliente.nuvemDaCasa();
    const nlohmann::json r = co_await std::move(pedido);
    const auto endereco = base::aparar(base::campo::texto(r, "base_url"));
    const auto token = base::aparar(base::campo::texto(r, "token"));
    if (endereco.empty() || token.empty()) co_return ResultadoDaNuvemDaCasa{t("A nuvem não respondeu com um endereço."), false};
    co_await nucleo(s).store.writeKey("tamsel-nuvem", token);
    if (registrarNuvemDaCasa) {
      auto registro = registrarNuvemDaCasa(endereco);
      co_await std::move(registro);
    }
    auto uso = cliente.registrarUsoDeRecurso("nuvem_conectada_app");
    co_await std::move(uso);
    co_return ResultadoDaNuvemDaCasa{"", true};
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    motivo = e.what();
  }
  co_return ResultadoDaNuvemDaCasa{motivo, false};
}

// ---- the maker's provider ----

const ProviderProfile* ProjetosRemotos::provedorDaCasa() const {
  for (const auto& p : provedoresEMotores(app()).providers)
    if (p.presetId == "zerezi") return &p;
  return nullptr;
}

bool ProjetosRemotos::ehDaCasa(const ProviderProfile& perfil) const {
  if (perfil.builtin) return true;
  const auto* casa = provedorDaCasa();
  return casa && casa->id() == perfil.id();
}

namespace {

const nlohmann::ordered_json* infoDoModelo(const AppState& s, const std::string& modelo,
                                           const std::optional<std::string>& preset) {
  const ProviderProfile* p = nullptr;
  if (preset && !preset->empty()) {
    for (const auto& q : provedoresEMotores(s).providers) {
      if (q.presetId == *preset) {
        p = &q;
        break;
      }
    }
  } else {
    p = provedoresEMotores(s).activeProvider();
  }
  if (!p) return nullptr;
  const auto& info = p->modelInfo.json();
  if (!info.is_object()) return nullptr;
  auto it = info.find(base::aparar(modelo));
  if (it == info.end() || !it->is_object()) return nullptr;
  return &*it;
}

} // namespace

bool ProjetosRemotos::_nomePublicoDoServidor(const std::string& modelo, const std::optional<std::string>& preset) const {
  const auto* e = infoDoModelo(app(), modelo, preset);
  if (!e) return false;
  auto it = e->find("nome_publico");
  return it != e->end() && it->is_boolean() && it->get<bool>();
}

std::string ProjetosRemotos::_rotuloDoServidor(const std::string& modelo,
                                               const std::optional<std::string>& preset) const {
  const auto* e = infoDoModelo(app(), modelo, preset);
  if (!e) return {};
  auto it = e->find("rotulo");
  return it != e->end() && it->is_string() ? base::aparar(it->get<std::string>()) : std::string();
}

base::Tarefa<std::string> ProjetosRemotos::identidadeDaChave(const ProviderProfile& perfil) {
  const std::string id = perfil.id();
  std::string r = id + "|" + perfil.baseUrl + "|" + (perfil.ziVidu ? "true" : "false") + "|" +
                  (perfil.guestAccess ? "true" : "false") + "|";
  auto leitura = provedoresEMotores(app()).keyOf(id);
  const std::string chave = co_await std::move(leitura);
  co_return r + std::to_string(std::hash<std::string>{}(chave));
}

base::Tarefa<std::optional<std::string>> ProjetosRemotos::_emBase64(std::optional<std::string> caminho) {
  if (!caminho) co_return std::nullopt;
  auto ler = [c = *caminho]() -> std::optional<std::string> {
    gchar* dados = nullptr;
    gsize n = 0;
    if (!g_file_get_contents(c.c_str(), &dados, &n, nullptr)) return std::nullopt;
    gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(dados), n);
    std::string r = b64;
    g_free(b64);
    g_free(dados);
    return r;
  };
  auto trabalho = base::emTrabalhador(ler);
  co_return co_await trabalho;
}

base::Tarefa<void> ProjetosRemotos::esquecerTudo() {
  auto& s = app();
  const auto conta = sincronizacaoDaConta(s).contaDasConversas();
  auto leitura = nucleo(s).db.listMemorias(conta);
  auto memorias = co_await std::move(leitura);
  std::optional<ZiVidu> cliente;
  if (const ProviderProfile* p = sincronizacaoDaConta(app()).syncProvider()) {
    const std::string base = p->baseUrl;
    auto leituraDaChave = provedoresEMotores(s).keyOf(p->id());
    const std::string chave = co_await std::move(leituraDaChave);
    cliente.emplace(base, chave, kPrazo);
  }
  for (auto& m : memorias) {
    bool falhou = false;
    try {
      if (m.remoteId && !m.remoteId->empty() && cliente) {
        auto pedido = cliente->_send("DELETE", cliente->_url(caminhoCodificado({"memories", *m.remoteId})));
        co_await std::move(pedido);
      }
      co_await nucleo(s).db.deleteMemoria(m.id());
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      falhou = true;
    }
    if (!falhou) continue;
    m.syncState = "error";
    try {
      co_await nucleo(s).db.upsertMemoria(m);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      LogLocal::instance().registrarFalha("memoria_marcar_erro_falhou");
    }
    erroDasMemorias = t("Algumas lembranças não puderam ser apagadas da conta.");
  }
  nucleo(s).totalMemorias = co_await nucleo(s).db.countMemorias(conta);
  nucleo(s).notifyListeners();
}

} // namespace zerezi
