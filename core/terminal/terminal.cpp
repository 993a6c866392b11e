#include "core/terminal/terminal.hpp"
#include "core/terminal/liberar_depois.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <glib.h>

#include <gio/gio.h>

#include "base/texto.hpp"
#include "core/checkpoints/ssh_da_conversa.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/captura_de_comando.hpp"
#include "core/terminal/comando_no_terminal.hpp"
#include "core/terminal/emulador.hpp"
#include "core/terminal/pty_isolado.hpp"
#include "core/terminal/tela_da_execucao.hpp"
#include "core/terminal/terminal_entrega.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

AbridorSsh& abridor() {
  static AbridorSsh a;
  return a;
}

constexpr const char* kAvulsa = "_avulsa";

std::string chaveDoRegistro(const std::string& id) { return id.empty() ? kAvulsa : id; }

std::int64_t agoraMs() { return g_get_real_time() / 1000; }

} // namespace

TipoDaFalhaSsh tipoDaFalhaSsh(const std::exception& erro) {
  if (dynamic_cast<const IdentidadeDoServidorMudou*>(&erro)) return TipoDaFalhaSsh::identidade;
  // Nothing changes until the person confirms the key in the main window.
  if (dynamic_cast<const IdentidadeNaoConfirmada*>(&erro)) return TipoDaFalhaSsh::identidade;
  if (auto* e = dynamic_cast<const ErroSsh*>(&erro)) return e->tipo();
  const std::string texto = base::minusculas(erro.what());
  for (const char* palavra : {"decrypt", "passphrase", "keydecode", "unsupported key", "auth"})
    if (texto.find(palavra) != std::string::npos) return TipoDaFalhaSsh::credencial;
  return TipoDaFalhaSsh::passageira;
}

std::string motivoDaFalha(const std::exception& erro, bool usouChave, bool usouSenha) {
  if (auto* e = dynamic_cast<const IdentidadeDoServidorMudou*>(&erro))
    return t("A identidade de ") + e->host +
           t(" mudou desde a última vez. Ou o servidor foi reinstalado, ou tem alguém no meio do caminho. Não conecte "
             "até ter certeza.");
  if (auto* e = dynamic_cast<const IdentidadeNaoConfirmada*>(&erro))
    return t("A identidade de ") + e->host + t(" ainda não foi confirmada. Conecte pela janela principal para conferir.");
  const std::string texto = base::minusculas(erro.what());
  auto tem = [&](std::initializer_list<const char*> palavras) {
    return std::any_of(palavras.begin(), palavras.end(),
                       [&](const char* p) { return texto.find(p) != std::string::npos; });
  };
  if (tem({"failed host lookup", "nodename nor servname"})) return t("Não achei esse servidor. Confira o endereço.");
  if (tem({"connection refused"})) return t("O servidor respondeu, mas recusou a porta. O SSH está ligado nela?");
  if (tem({"timed out", "timeout", "network is unreachable", "socketexception"}))
    return t("O servidor não respondeu. Pode ser a rede, o firewall ou a porta.");
  if (tem({"decrypt", "passphrase"})) return t("A senha da chave não abriu o arquivo.");
  if (tem({"keydecode", "unsupported key"})) return t("Não consegui ler esse arquivo de chave.");
  const bool autenticacao = tem({"auth"}) || (dynamic_cast<const ErroSsh*>(&erro) &&
                                               tipoDaFalhaSsh(erro) == TipoDaFalhaSsh::credencial);
  if (autenticacao) {
    if (usouChave && usouSenha) return t("O servidor recusou a chave SSH e a senha configuradas.");
    if (usouChave) return t("O servidor recusou a chave SSH configurada.");
    if (usouSenha) return t("O servidor recusou a senha SSH configurada.");
    return t("O servidor recusou a autenticação SSH; nenhuma senha ou chave válida chegou à tentativa.");
  }
  return t("Não consegui conectar.");
}

base::Tarefa<SaidaDaExecucao> ClienteSsh::executarComStatus(std::string comando) {
  auto execucao = executar(std::move(comando));
  SaidaDaExecucao r;
  r.saida = co_await std::move(execucao);
  co_return r;
}

base::Tarefa<std::unique_ptr<CanalDeShell>> ClienteSsh::abrirShell(int, int) {
  throw std::runtime_error(t("O shell por SSH ainda não está disponível neste aparelho."));
  co_return nullptr;
}

base::Tarefa<std::unique_ptr<CanalDeExecucao>> ClienteSsh::abrirExecucao(std::string) {
  throw std::runtime_error("este cliente SSH não acompanha comandos");
  co_return nullptr;
}

base::Tarefa<std::unique_ptr<EncaminhamentoRemoto>> ClienteSsh::encaminharDoServidor() {
  throw std::runtime_error("este cliente SSH não encaminha portas");
  co_return nullptr;
}

base::Tarefa<std::unique_ptr<CanalDeComando>> ClienteSsh::abrirComando(std::string) {
  throw std::runtime_error("executor_unavailable");
  co_return nullptr;
}

// One opening that every concurrent `abrir` awaits.
struct Terminal::AberturaPendente {
  banco::Sinal pronto;
  bool resultado = false;
};

Terminal::Terminal() : emulador_(novoEmulador()) {
  emulador_->aoDigitar = [this](std::string_view texto) { aoDigitar(texto); };
  emulador_->aoRedimensionar = [this](int colunas, int linhas) {
    if (pty_) pty_->resize(linhas, colunas);
    else if (sessaoSsh_) sessaoSsh_->redimensionar(colunas, linhas);
  };
}

Terminal::~Terminal() {
  emulador_->aoDigitar = nullptr;
  emulador_->aoRedimensionar = nullptr;
  if (pty_) {
    pty_->aoReceber = nullptr;
    pty_->aoTerminar = nullptr;
    pty_->aoEscrever = nullptr;
  }
  for (auto& p : encerrando_) {
    p->aoReceber = nullptr;
    p->aoTerminar = nullptr;
    p->aoEscrever = nullptr;
  }
  if (sessaoSsh_) sshEncerrando_.push_back(std::move(sessaoSsh_));
  for (auto& c : sshEncerrando_) {
    c->aoReceber = nullptr;
    c->aoTerminar = nullptr;
  }
  if (religador_) g_source_remove(religador_);
  if (cliente_) {
    cliente_->aoEncerrar = nullptr;
    cliente_->fechar();
  }
}

std::function<std::optional<std::string>()>& Terminal::conversaAtual() {
  static std::function<std::optional<std::string>()> f;
  return f;
}

std::function<void(Terminal&, const Servidor&)>& Terminal::aoAdotarConexao() {
  static std::function<void(Terminal&, const Servidor&)> f;
  return f;
}

std::function<base::Tarefa<bool>(Terminal&, Servidor)>& Terminal::aoReligarPeloCofre() {
  static std::function<base::Tarefa<bool>(Terminal&, Servidor)> f;
  return f;
}

void Terminal::definirAbridor(AbridorSsh a) { abridor() = std::move(a); }
const AbridorSsh& Terminal::abridorSsh() { return abridor(); }

Terminal& Terminal::instance() {
  std::optional<std::string> id;
  if (conversaAtual()) id = conversaAtual()();
  return Terminais::instance().de(id.value_or(""));
}

std::string Terminal::titulo() const {
  if (destino == Destino::local) return "bash";
  return (servidor ? servidor->usuario : std::string()) + "@" + (servidor ? servidor->host : std::string());
}

Capacidade Terminal::capacidade() const {
  return destino == Destino::local ? Capacidade::terminalLocal : Capacidade::terminalSsh;
}

std::size_t Terminal::pendentesNaTela() const { return entrega_ ? entrega_->pendentes() : 0; }
std::size_t Terminal::descartadosDaTela() const { return entrega_ ? entrega_->descartados() : 0; }

void Terminal::avisar() {
  if (!descartado_) notifyListeners();
}

EntregaAoTerminal& Terminal::entrega() {
  if (!entrega_)
    entrega_ = std::make_unique<EntregaAoTerminal>([this](std::string_view texto) { emulador_->escrever(texto); });
  return *entrega_;
}

OcultadorDaExecucao& Terminal::ocultador() {
  if (!ocultador_) ocultador_ = std::make_unique<OcultadorDaExecucao>();
  return *ocultador_;
}

void Terminal::escreverNaTela(const std::string& texto, Cor cor) {
  entrega().descarregar();
  emulador_->escrever("\r\n\x1b[" + std::to_string(static_cast<int>(cor)) + "m" + texto + "\x1b[0m\r\n");
}

void Terminal::anotar(int evento, std::optional<int> falha, std::optional<std::int64_t> duracao,
                      std::optional<int> codigo) {
  if (!servidor || !contaDaConexao) return;
  auto& diario = DiarioDeConexoes::instance();
  RegistroDeConexao r;
  r.destino = destinoSsh(servidor->usuario, servidor->host, servidor->porta);
  r.evento = static_cast<EventoDeConexao>(evento);
  r.em = agoraMs();
  if (falha) r.falha = static_cast<FalhaDeConexao>(*falha);
  r.duracao = duracao;
  if (codigo) r.codigo = *codigo;
  diario.anotar(std::move(r), *contaDaConexao);
}

// ---- the shell ----

base::Tarefa<bool> Terminal::abrir(std::optional<std::string> pasta) {
  if (aberto) co_return true;
  if (abrindo_) {
    auto pendente = abrindo_;
    co_await pendente->pronto.esperar();
    co_return pendente->resultado;
  }
  auto pendente = std::make_shared<AberturaPendente>();
  abrindo_ = pendente;
  // Whatever ends this frame (a cancel included) releases the others; until
  // then a registry that dropped this terminal keeps it.
  ++execucoes_;
  struct Liberar {
    Terminal* t;
    std::shared_ptr<AberturaPendente> p;
    ~Liberar() {
      --t->execucoes_;
      if (t->abrindo_ == p) t->abrindo_.reset();
      p->pronto.disparar();
    }
  } liberar{this, pendente};
  auto abertura = abrirAgora(std::move(pasta));
  pendente->resultado = co_await std::move(abertura);
  co_return pendente->resultado;
}

base::Tarefa<bool> Terminal::abrirAgora(std::optional<std::string> pasta) {
  if (aberto) co_return true;
  const Capacidade cap = capacidade();
  auto& permissoes = Permissoes::instance();
  if (permissoes.de(cap) == Permissao::negar) {
    erro = cap == Capacidade::terminalLocal ? t("Bloqueado: Terminal deste computador está desligado nos Ajustes.")
                                            : t("Bloqueado: Terminal por SSH está desligado nos Ajustes.");
    escreverNaTela(*erro, Cor::amarelo);
    auto nota = permissoes.anotar(cap, "abrir terminal", "bloqueado");
    co_await std::move(nota);
    avisar();
    co_return false;
  }
  erro.reset();
  std::optional<std::string> falha;
  promptAposSaida_ = saidas_;
  try {
    if (destino == Destino::local) {
      auto local = abrirLocal(pasta);
      co_await std::move(local);
    } else {
      auto ssh = abrirSsh();
      co_await std::move(ssh);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (falha) {
    erro = falha;
    escreverNaTela(*falha, Cor::vermelho);
  } else {
    aberto = true;
    auto nota = permissoes.anotar(cap, "abrir terminal em " + (pasta ? *pasta : titulo()), "aberto");
    co_await std::move(nota);
  }
  avisar();
  co_return aberto;
}

base::Tarefa<void> Terminal::abrirLocal(std::optional<std::string> pasta) {
  const char* shellDoAmbiente = g_getenv("SHELL");
  std::string shell = shellDoAmbiente && *shellDoAmbiente ? shellDoAmbiente : "/bin/bash";
  std::string pastaUsada = pasta && !base::aparar(*pasta).empty() ? *pasta : Projetos::instance().pastaDeTrabalho();
  std::map<std::string, std::string> ambiente;
  gchar** env = g_get_environ();
  for (gchar** e = env; e && *e; ++e) {
    const std::string par = *e;
    const auto igual = par.find('=');
    if (igual != std::string::npos && igual > 0) ambiente[par.substr(0, igual)] = par.substr(igual + 1);
  }
  g_strfreev(env);
  ambiente["TERM"] = "xterm-256color";
  auto inicio = PtyIsolado::iniciar(shell, std::move(ambiente), emulador_->colunas(), emulador_->linhas(),
                                    std::move(pastaUsada));
  auto pty = co_await std::move(inicio);
  PtyIsolado* p = pty.get();
  pty->aoReceber = [this](std::string_view texto) { saidaDoShell(texto); };
  pty->aoEscrever = [this](std::uint64_t n) {
    if (capturaAposEscrita_ && n >= *capturaAposEscrita_) capturaAposEscrita_.reset();
  };
  pty->aoTerminar = [this, p](int) { fimDoShell(p); };
  if (pty_) {
    // A shell opened while an older one was still current: the old one goes.
    pty_->aoReceber = nullptr;
    pty_->kill();
    encerrando_.push_back(std::move(pty_));
  }
  pty_ = std::move(pty);
}

void Terminal::aoDigitar(std::string_view texto) {
  if (pty_) ultimaEscrita_ = pty_->write(texto);
  else if (sessaoSsh_) sessaoSsh_->escrever(texto);
}

void Terminal::saidaDoShell(std::string_view texto) {
  ++saidas_;
  entrega().receber(ocultador().filtrar(texto));
  if (captura_ && !capturaAposEscrita_) captura_->write(texto);
}

void Terminal::capturar(std::shared_ptr<CapturaDeComando> captura) {
  captura_ = std::move(captura);
  if (pty_) capturaAposEscrita_ = ultimaEscrita_;
  else capturaAposEscrita_.reset();
}

void Terminal::fimDoShell(PtyIsolado* qual) {
  std::unique_ptr<PtyIsolado> fim;
  if (pty_.get() == qual) {
    fim = std::move(pty_);
  } else {
    for (auto it = encerrando_.begin(); it != encerrando_.end(); ++it) {
      if (it->get() != qual) continue;
      fim = std::move(*it);
      encerrando_.erase(it);
      break;
    }
  }
  // An older shell that ended after a newer one took its place says nothing.
  const bool atual = fim && pty_ == nullptr;
  liberarNoLacoDepois(std::move(fim));
  if (descartado_ || !atual) return;
  aberto = false;
  escreverNaTela(t("[sessão encerrada]"), Cor::amarelo);
  avisar();
}

void Terminal::fecharAgora() {
  if (pty_) {
    pty_->aoReceber = nullptr;
    pty_->aoEscrever = nullptr;
  }
  if (sessaoSsh_) sessaoSsh_->aoReceber = nullptr;
  if (entrega_) entrega_->descarregar();
  if (pty_) {
    pty_->kill();
    encerrando_.push_back(std::move(pty_));
  }
  if (sessaoSsh_) {
    sessaoSsh_->encerrar();
    sshEncerrando_.push_back(std::move(sessaoSsh_));
  }
  const bool estava = aberto;
  aberto = false;
  if (estava) avisar();
}

base::Tarefa<void> Terminal::fechar() {
  fecharAgora();
  co_return;
}

void Terminal::desconectar() {
  pararDeInsistir();
  soltarConexao();
}

void Terminal::soltarConexao() {
  const bool estava = conectado() || conectando;
  if (servidor && estava) anotar(static_cast<int>(EventoDeConexao::desconectou));
  fecharAgora();
  if (cliente_) {
    cliente_->aoEncerrar = nullptr;
    cliente_->fechar();
    liberarNoLacoDepois(std::move(cliente_));
  }
  conectando = false;
  senhaDaChave.reset();
  servidor.reset();
  if (destino == Destino::ssh) destino = Destino::local;
  avisar();
}

base::Tarefa<void> Terminal::usarLocal() {
  if (destino == Destino::local) co_return;
  fecharAgora();
  destino = Destino::local;
  avisar();
}

void Terminal::limpar() {
  if (entrega_) entrega_->descartar();
  emulador_->limpar();
  avisar();
}

void Terminal::dispose() {
  descartado_ = true;
  if (entrega_) entrega_->descartar();
}

// ---- SSH: see terminal_ssh.cpp ----

void Terminal::registrarFalha(std::string texto, TipoDaFalhaSsh tipo) {
  erro = base::aparar(texto);
  tipoDaFalha = tipo;
  avisar();
}

void Terminal::limparFalha() {
  tipoDaFalha.reset();
  if (!erro) return;
  erro.reset();
  avisar();
}

std::string Terminal::comandoDeArquivo(const std::string& nome, const std::string& texto) {
  std::string seguro;
  for (unsigned char c : nome) seguro += (g_ascii_isalnum(c) || c == '.' || c == '_' || c == '-') ? char(c) : '_';
  // ".." alone would climb out of the folder.
  if (seguro.empty() || seguro.find_first_not_of('.') == std::string::npos) seguro = "_" + seguro;
  // The text travels as Base64, so nothing in it reaches the shell.
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(texto.data()), texto.size());
  std::string corpo = b64;
  g_free(b64);
  return "mkdir -p ~/.zerezi/chats && printf '%s' '" + corpo + "' | base64 -d >> ~/.zerezi/chats/'" + seguro + "'";
}

base::Tarefa<void> Terminal::arquivarChat(std::string nome, std::string texto) {
  if (!conectado()) co_return;
  try {
    auto execucao = cliente_->executarComStatus(comandoDeArquivo(nome, texto));
    const auto r = co_await std::move(execucao);
    if (r.status != 0) throw std::runtime_error("status " + std::to_string(r.status) + ": " + base::aparar(r.erros));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[zerezi-remoto] nao arquivei chat: %s\n", e.what());
  }
}

// ---- Terminais ----

Terminais& Terminais::instance() {
  static Terminais t;
  // The checkpoints sit below the terminal and reach a conversation's
  // connection through this hook.
  static const bool ligado = [] {
    clienteSshDaConversa = [](const std::string& conversa) -> ClienteSsh* {
      Terminal* terminal = Terminais::instance().existente(conversa);
      return terminal ? terminal->clienteSsh() : nullptr;
    };
    return true;
  }();
  (void)ligado;
  return t;
}

Terminais::~Terminais() {
  if (limpeza_) g_source_remove(limpeza_);
}

Terminal& Terminais::de(const std::string& id) {
  const std::string chave = chaveDoRegistro(id);
  for (auto& [k, t] : terminais_)
    if (k == chave) return *t;
  terminais_.emplace_back(chave, std::make_unique<Terminal>());
  return *terminais_.back().second;
}

Terminal* Terminais::existente(const std::string& id) const {
  const std::string chave = chaveDoRegistro(id);
  for (const auto& [k, t] : terminais_)
    if (k == chave) return t.get();
  return nullptr;
}

std::optional<std::string> Terminais::idDe(const Terminal& terminal) const {
  for (const auto& [id, t] : terminais_)
    if (t.get() == &terminal) return id == kAvulsa ? std::nullopt : std::optional<std::string>(id);
  return std::nullopt;
}

std::vector<Terminal*> Terminais::todos() const {
  std::vector<Terminal*> r;
  for (const auto& [id, t] : terminais_) r.push_back(t.get());
  return r;
}

Terminal* Terminais::conectadoEm(const std::string& host, const std::string& usuario, int porta) const {
  for (const auto& [id, t] : terminais_)
    if (t->conectado() && t->servidor && t->servidor->host == host && t->servidor->usuario == usuario &&
        t->servidor->porta == porta)
      return t.get();
  return nullptr;
}

Terminal* Terminais::terminalEm(const std::string& host, const std::string& usuario, int porta) const {
  Terminal* conectando = nullptr;
  Terminal* ultimo = nullptr;
  for (const auto& [id, t] : terminais_) {
    if (!t->servidor || t->servidor->host != host || t->servidor->usuario != usuario || t->servidor->porta != porta)
      continue;
    if (t->conectado()) return t.get();
    if (t->conectando) conectando = t.get();
    ultimo = t.get();
  }
  return conectando ? conectando : ultimo;
}

void Terminais::aposentar(std::unique_ptr<Terminal> t) {
  if (t->execucoesEmCurso() == 0) {
    liberarNoLacoDepois(std::move(t));
    return;
  }
  aposentados_.push_back(std::move(t));
  if (!limpeza_) limpeza_ = g_timeout_add(200, &Terminais::limparAposentados, this);
}

int Terminais::limparAposentados(void* dado) {
  auto* r = static_cast<Terminais*>(dado);
  std::erase_if(r->aposentados_, [](const std::unique_ptr<Terminal>& t) { return t->execucoesEmCurso() == 0; });
  if (!r->aposentados_.empty()) return G_SOURCE_CONTINUE;
  r->limpeza_ = 0;
  return G_SOURCE_REMOVE;
}

base::Tarefa<void> Terminais::descartar(std::string id) {
  const std::string chave = chaveDoRegistro(id);
  std::unique_ptr<Terminal> t;
  for (auto it = terminais_.begin(); it != terminais_.end(); ++it) {
    if (it->first != chave) continue;
    t = std::move(it->second);
    terminais_.erase(it);
    break;
  }
  if (!t) co_return;
  struct Fim {
    Terminais* r;
    std::unique_ptr<Terminal>& t;
    ~Fim() {
      t->dispose();
      r->aposentar(std::move(t));
    }
  } fim{this, t};
  auto fechamento = t->fechar();
  co_await std::move(fechamento);
  t->desconectar();
}

base::Tarefa<void> Terminais::fecharTodos() {
  auto lista = std::move(terminais_);
  terminais_.clear();
  // After a failure the ones not reached are dropped as they are.
  struct Resto {
    Terminais* r;
    std::vector<std::pair<std::string, std::unique_ptr<Terminal>>>& lista;
    ~Resto() {
      for (auto& [id, t] : lista)
        if (t) {
          t->dispose();
          r->aposentar(std::move(t));
        }
    }
  } resto{this, lista};
  for (auto& [id, t] : lista) {
    struct Fim {
      Terminais* r;
      std::unique_ptr<Terminal>& t;
      ~Fim() {
        t->dispose();
        r->aposentar(std::move(t));
      }
    } fim{this, t};
    auto fechamento = t->fechar();
    co_await std::move(fechamento);
    t->desconectar();
  }
}

} // namespace zerezi
