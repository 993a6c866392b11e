// The SSH side of a terminal: connecting with the credentials found, the
// remote shell, the dropped connection and the automatic reconnection.
#include <chrono>
#include <cstdio>
#include <map>

#include <glib.h>

#include "base/texto.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
#include "core/terminal/captura_de_comando.hpp"
#include "core/terminal/comando_no_terminal.hpp"
#include "core/terminal/emulador.hpp"
#include "core/terminal/terminal.hpp"
#include "core/terminal/liberar_depois.hpp"
#include "core/terminal/terminal_entrega.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr int kTentativasDeReligar = 5;

std::string alvoSsh(const Servidor& s) { return s.usuario + "@" + s.host + ":" + std::to_string(s.porta); }

std::string contaLocalSsh(Store& store) { return store.pronto() ? store.contaLocal() : std::string(); }

// Passwords typed during this process's life, by account and target.
std::map<std::string, std::string>& senhasNaMemoria() {
  static std::map<std::string, std::string> m;
  return m;
}

std::string chaveDoServidor(Store& store, const Servidor& s) {
  return DiarioDeConexoes::instance().conta() + '\0' + contaLocalSsh(store) + '\0' + alvoSsh(s);
}

bool arquivoExiste(const std::optional<std::string>& caminho) {
  return caminho && !base::aparar(*caminho).empty() &&
         g_file_test(base::aparar(*caminho).c_str(), G_FILE_TEST_IS_REGULAR);
}

// The account a connection began under; any change aborts it.
struct GuardaDaConexao {
  std::string diario;
  std::string local;
  bool operator==(const GuardaDaConexao&) const = default;
};

GuardaDaConexao guardaAgora() {
  return {DiarioDeConexoes::instance().conta(), contaLocalSsh(Terminais::instance().store())};
}

class ContaMudouNaConexao : public std::runtime_error {
public:
  ContaMudouNaConexao() : std::runtime_error(t("A conta mudou durante a conexão. Conecte novamente.")) {}
};

struct EmConexao {
  int& n;
  explicit EmConexao(int& contador) : n(contador) { ++n; }
  ~EmConexao() { --n; }
};

// The end of `texto` that may be the start of a multi-byte character.
std::size_t inicioIncompleto(std::string_view texto) {
  const std::size_t n = texto.size();
  for (std::size_t volta = 1; volta <= 3 && volta <= n; ++volta) {
    const auto c = static_cast<unsigned char>(texto[n - volta]);
    if ((c & 0xC0) == 0x80) continue; // a continuation byte
    const std::size_t precisa = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return precisa > volta ? n - volta : n;
  }
  return n;
}

} // namespace

void Terminais::usar(Store& store) {
  if (store_.atual() == &store) return;
  store_.usar(store);
  // Passwords typed under other settings are not these settings' to offer.
  senhasNaMemoria().clear();
}

// ---- the remote shell ----

base::Tarefa<void> Terminal::abrirSsh() {
  if (!cliente_) throw std::runtime_error(t("Sem conexão. Escolha um servidor primeiro."));
  ClienteSsh* cliente = cliente_.get();
  auto pedido = cliente->abrirShell(emulador_->colunas(), emulador_->linhas());
  auto canal = co_await std::move(pedido);
  if (!canal) throw std::runtime_error(t("O shell por SSH ainda não está disponível neste aparelho."));
  if (cliente_.get() != cliente || descartado_) {
    canal->encerrar();
    liberarNoLacoDepois(std::move(canal));
    throw std::runtime_error(t("Sem conexão. Escolha um servidor primeiro."));
  }
  CanalDeShell* p = canal.get();
  canal->aoReceber = [this](std::string_view bytes, bool doErro) { saidaDoSsh(bytes, doErro); };
  canal->aoTerminar = [this, p] { fimDoShellSsh(p); };
  if (sessaoSsh_) {
    sessaoSsh_->aoReceber = nullptr;
    sessaoSsh_->encerrar();
    sshEncerrando_.push_back(std::move(sessaoSsh_));
  }
  restoUtf8_[0].clear();
  restoUtf8_[1].clear();
  sessaoSsh_ = std::move(canal);
}

void Terminal::saidaDoSsh(std::string_view bytes, bool doErro) {
  std::string& resto = restoUtf8_[doErro ? 1 : 0];
  std::string junto = resto + std::string(bytes);
  const std::size_t corte = inicioIncompleto(junto);
  resto = junto.substr(corte);
  junto.resize(corte);
  if (junto.empty()) return;
  gchar* valido = g_utf8_make_valid(junto.data(), static_cast<gssize>(junto.size()));
  const std::string texto = valido;
  g_free(valido);
  entrega().receber(texto);
  if (!doErro) ++saidas_;
  // The error stream is only for the screen.
  if (!doErro && captura_ && !capturaAposEscrita_) captura_->write(texto);
}

void Terminal::fimDoShellSsh(CanalDeShell* qual) {
  std::unique_ptr<CanalDeShell> fim;
  if (sessaoSsh_.get() == qual) {
    fim = std::move(sessaoSsh_);
  } else {
    for (auto it = sshEncerrando_.begin(); it != sshEncerrando_.end(); ++it) {
      if (it->get() != qual) continue;
      fim = std::move(*it);
      sshEncerrando_.erase(it);
      break;
    }
  }
  const bool atual = fim && sessaoSsh_ == nullptr && pty_ == nullptr;
  if (fim) {
    fim->aoReceber = nullptr;
    fim->aoTerminar = nullptr;
  }
  liberarNoLacoDepois(std::move(fim));
  if (descartado_ || !atual) return;
  aberto = false;
  if (cliente_ && !cliente_->aberto()) {
    caiu(cliente_.get());
    return;
  }
  escreverNaTela(t("[sessão encerrada]"), Cor::amarelo);
  avisar();
}

// ---- connecting ----

base::Tarefa<void> Terminal::conectar(Servidor s, std::optional<std::string> chavePrivada,
                                      std::optional<std::string> frase, std::optional<std::string> senha) {
  return conectarAgora(std::move(s), std::move(chavePrivada), std::move(frase), std::move(senha), false);
}

namespace {

// A record whose key file is gone falls back to the one remembered.
std::optional<std::string> caminhoDaChaveDe(Servidor& s, Store& store) {
  if (arquivoExiste(s.chave)) return base::aparar(*s.chave);
  if (store.pronto()) {
    auto lembrada = store.readSshKeyPath(s.host, s.porta, s.usuario);
    if (arquivoExiste(lembrada)) {
      s.chave = base::aparar(*lembrada);
      return s.chave;
    }
  }
  return std::nullopt;
}

// The password typed earlier in this process, else the one in the vault.
base::Tarefa<std::optional<std::string>> senhaLembrada(Store& store, Servidor s, std::function<void()> conferirConta) {
  const auto memoria = senhasNaMemoria().find(chaveDoServidor(store, s));
  if (memoria != senhasNaMemoria().end()) co_return memoria->second;
  if (!store.pronto()) co_return std::nullopt;
  auto leitura = store.readSshPassword(s.host, s.porta, s.usuario);
  std::optional<std::string> senha = co_await std::move(leitura);
  conferirConta();
  co_return senha;
}

std::optional<std::string> chaveDaConexao(const std::optional<std::string>& chavePrivada,
                                          const std::optional<std::string>& caminhoDaChave) {
  std::optional<std::string> chave = chavePrivada;
  if (!chave && caminhoDaChave) {
    gchar* conteudo = nullptr;
    gsize tamanho = 0;
    if (g_file_get_contents(caminhoDaChave->c_str(), &conteudo, &tamanho, nullptr)) {
      chave = std::string(conteudo, tamanho);
      g_free(conteudo);
    }
  }
  return chave;
}

// A changed server identity is kept aside: the failure reports it rather
// than the library's own words.
void conferirIdentidadeNoPedido(PedidoDeConexaoSsh& pedido,
                                std::shared_ptr<std::optional<IdentidadeDoServidorMudou>> identidadeMudou) {
  pedido.conferirIdentidade = [host = pedido.servidor.host, porta = pedido.servidor.porta, identidadeMudou](
                                  std::string tipo, std::string impressao) -> base::Tarefa<bool> {
    try {
      auto decisao = decidirIdentidade(host, porta, std::move(tipo), std::move(impressao));
      co_return co_await std::move(decisao);
    } catch (const IdentidadeDoServidorMudou& e) {
      *identidadeMudou = e;
      throw;
    }
  };
}

// What a connection that worked leaves behind for the next one.
struct LembrancaDaConexao {
  Store& store;
  Servidor s;
  std::int64_t conectadoEm = 0;
  std::optional<std::string> senha;
  // The key file found (not the key handed in) is worth remembering.
  std::optional<std::string> caminhoDaChave;
  std::function<void()> conferirConta;
};

base::Tarefa<void> lembrarConexao(LembrancaDaConexao l) {
  Store& store = l.store;
  const Servidor& s = l.s;
  if (store.pronto()) {
    try {
      auto escrita = store.writeSshLastConnection(s.host, s.porta, s.usuario, l.conectadoEm);
      co_await std::move(escrita);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[terminal] não consegui guardar a última conexão: %s\n", e.what());
    }
    l.conferirConta();
  }
  if (l.senha) {
    senhasNaMemoria()[chaveDoServidor(store, s)] = *l.senha;
    if (store.pronto()) {
      try {
        auto escrita = store.writeSshPassword(s.host, s.porta, s.usuario, *l.senha);
        co_await std::move(escrita);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[terminal] não consegui guardar senha no cofre: %s\n", e.what());
      }
      l.conferirConta();
    }
  }
  if (l.caminhoDaChave && store.pronto()) {
    auto escrita = store.writeSshKeyPath(s.host, s.porta, s.usuario, *l.caminhoDaChave);
    co_await std::move(escrita);
    l.conferirConta();
  }
}

} // namespace

base::Tarefa<void> Terminal::conectarAgora(Servidor s, std::optional<std::string> chavePrivada,
                                           std::optional<std::string> fraseDaChave, std::optional<std::string> senha,
                                           bool peloReligador) {
  EmConexao emConexao(execucoes_);
  Store& store = Terminais::instance().store();
  const GuardaDaConexao guarda = guardaAgora();
  std::unique_ptr<ClienteSsh> novo;
  const std::function<void()> conferirConta = [&] {
    if (guardaAgora() == guarda) return;
    if (novo) novo->fechar();
    novo.reset();
    pararDeInsistir();
    if (cliente_) {
      cliente_->aoEncerrar = nullptr;
      cliente_->fechar();
      liberarNoLacoDepois(std::move(cliente_));
    }
    throw ContaMudouNaConexao();
  };
  conferirConta();
  if (!peloReligador) pararDeInsistir();
  soltarConexao();

  std::optional<std::string> caminhoDaChave;
  if (!chavePrivada) caminhoDaChave = caminhoDaChaveDe(s, store);

  servidor = s;
  contaDaConexao = guarda.diario;
  anotar(static_cast<int>(EventoDeConexao::conectando));
  destino = Destino::ssh;
  erro.reset();
  tipoDaFalha.reset();

  if (!senha) {
    auto lembrada = senhaLembrada(store, s, conferirConta);
    senha = co_await std::move(lembrada);
  }
  const bool usouSenha = senha && !senha->empty();

  conectando = true;
  const auto inicio = std::chrono::steady_clock::now();
  avisar();
  escreverNaTela(t("Conectando em ") + alvoSsh(s) + "...", Cor::ciano);

  bool usouChave = false;
  auto identidadeMudou = std::make_shared<std::optional<IdentidadeDoServidorMudou>>();
  try {
    if (!abridorSsh()) throw ErroSsh(TipoDaFalhaSsh::passageira, t("A conexão SSH ainda não está disponível neste aparelho."));
    const std::optional<std::string> chave = chaveDaConexao(chavePrivada, caminhoDaChave);
    usouChave = chave && !base::aparar(*chave).empty();
    PedidoDeConexaoSsh pedido;
    pedido.servidor = s;
    pedido.chavePrivada = usouChave ? chave : std::nullopt;
    pedido.senhaDaChave = usouChave ? fraseDaChave : std::nullopt;
    if (usouSenha) pedido.senha = senha;
    conferirIdentidadeNoPedido(pedido, identidadeMudou);
    auto abertura = abridorSsh()(std::move(pedido));
    novo = co_await std::move(abertura);
    if (!novo) throw ErroSsh(TipoDaFalhaSsh::passageira, t("A conexão SSH ainda não está disponível neste aparelho."));
    conferirConta();
    // Disconnected, or replaced by a later connection, while this one waited.
    if (!conectando || cliente_) {
      novo->fechar();
      novo.reset();
      co_return;
    }

    tempoParaConectar =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
    conectadoDesde = std::chrono::system_clock::now();
    cliente_ = std::move(novo);
    ClienteSsh* atual = cliente_.get();
    cliente_->aoEncerrar = [this, atual] { caiu(atual); };
    auto lembrar = lembrarConexao({
        .store = store,
        .s = s,
        .conectadoEm = std::chrono::duration_cast<std::chrono::milliseconds>(conectadoDesde->time_since_epoch()).count(),
        .senha = usouSenha ? senha : std::nullopt,
        .caminhoDaChave = chavePrivada ? std::nullopt : caminhoDaChave,
        .conferirConta = conferirConta,
    });
    co_await std::move(lembrar);

    servidor = s;
    senhaDaChave = fraseDaChave;
    destino = Destino::ssh;
    auto abertura2 = abrir();
    co_await std::move(abertura2);
    conferirConta();

    const std::string esta = guarda.diario + '\0' + alvoSsh(s);
    anotar(static_cast<int>(esta == ultimaConexao_ ? EventoDeConexao::retomou : EventoDeConexao::conectou),
           std::nullopt, tempoParaConectar->count());
    ultimaConexao_ = esta;
    tarefas_.disparar(prepararCasa(), "preparar ~/.zerezi");
    if (aoAdotarConexao()) aoAdotarConexao()(*this, s);
  } catch (const base::TarefaCancelada&) {
    conectando = false;
    if (novo) novo->fechar();
    avisar();
    throw;
  } catch (const ContaMudouNaConexao&) {
    conectando = false;
    avisar();
    throw;
  } catch (const std::exception& e) {
    conectando = false;
    if (novo) novo->fechar();
    novo.reset();
    const std::exception& razao = *identidadeMudou ? static_cast<const std::exception&>(**identidadeMudou) : e;
    falhouAoConectar(razao, usouChave, usouSenha);
    if (*identidadeMudou) throw IdentidadeDoServidorMudou(**identidadeMudou);
    throw;
  }
  conectando = false;
  avisar();
}

void Terminal::falhouAoConectar(const std::exception& razao, bool usouChave, bool usouSenha) {
  if (cliente_) {
    cliente_->aoEncerrar = nullptr;
    cliente_->fechar();
    liberarNoLacoDepois(std::move(cliente_));
  }
  const auto tipo = tipoDaFalhaSsh(razao);
  anotar(static_cast<int>(EventoDeConexao::erro),
         static_cast<int>(tipo == TipoDaFalhaSsh::credencial   ? FalhaDeConexao::autenticacao
                          : tipo == TipoDaFalhaSsh::identidade ? FalhaDeConexao::identidade
                                                               : FalhaDeConexao::rede));
  const std::string motivo = motivoDaFalha(razao, usouChave, usouSenha);
  escreverNaTela(motivo, Cor::vermelho);
  registrarFalha(motivo, tipo);
}

base::Tarefa<void> Terminal::prepararCasa() {
  if (!cliente_ || !servidor) co_return;
  const std::string comando =
      "mkdir -p ~/.zerezi/chats ~/.zerezi/logs && printf '%s conectado por %s (%s)\\n' \"$(date '+%Y-%m-%d "
      "%H:%M:%S')\" " +
      aspasDeShell(g_get_host_name()) + " " + aspasDeShell(servidor->usuario + "@" + servidor->host) +
      " >> ~/.zerezi/logs/conexoes.log";
  try {
    auto execucao = cliente_->executarComStatus(comando);
    const auto r = co_await std::move(execucao);
    if (r.status != 0) throw std::runtime_error("status " + std::to_string(r.status) + ": " + base::aparar(r.erros));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[zerezi-remoto] nao preparei ~/.zerezi: %s\n", e.what());
  }
}

// ---- the dropped connection ----

void Terminal::caiu(ClienteSsh* qual) {
  if (!cliente_ || cliente_.get() != qual || descartado_) return;
  cliente_->aoEncerrar = nullptr;
  liberarNoLacoDepois(std::move(cliente_));
  if (sessaoSsh_) {
    sessaoSsh_->aoReceber = nullptr;
    sessaoSsh_->aoTerminar = nullptr;
    liberarNoLacoDepois(std::move(sessaoSsh_));
  }
  aberto = false;
  anotar(static_cast<int>(EventoDeConexao::caiu));
  tarefas_.disparar(depoisDaQueda(), "religar a conexão que caiu");
}

base::Tarefa<void> Terminal::depoisDaQueda() {
  const char* semCredencial =
      "A conexão caiu e este aparelho não tem uma chave ou senha disponível para reconectar sozinho.";
  if (!servidor) {
    erro = t(semCredencial);
    avisar();
    escreverNaTela(t("[a conexão caiu]"), Cor::vermelho);
    co_return;
  }
  erro = t("A conexão caiu. Verificando a credencial protegida.");
  avisar();
  const Servidor s = *servidor;
  Store& store = Terminais::instance().store();
  auto consulta = temCredencialLocal(store, s);
  const bool local = store.pronto() ? co_await std::move(consulta) : false;
  if (local) {
    erro = t("A conexão caiu. O Zerezi está tentando religar sozinho.");
    avisar();
    agendarReligamento();
    co_return;
  }
  bool peloCofre = false;
  if (aoReligarPeloCofre()) {
    try {
      auto religar = aoReligarPeloCofre()(*this, s);
      peloCofre = co_await std::move(religar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      peloCofre = false;
    }
  }
  if (peloCofre) co_return;
  erro = t(semCredencial);
  avisar();
  escreverNaTela(t("[a conexão caiu]"), Cor::vermelho);
}

void Terminal::agendarReligamento() {
  if (religador_ || descartado_) return;
  if (tentativas_ >= kTentativasDeReligar) {
    erro = t("Não consegui religar após 5 tentativas. Use Reconectar para tentar novamente.");
    avisar();
    escreverNaTela(t("[não consegui religar; use Reconectar]"), Cor::vermelho);
    return;
  }
  ++tentativas_;
  const auto espera = esperaDoReligamento ? esperaDoReligamento(tentativas_)
                                          : std::chrono::milliseconds(std::min(std::max(2 * tentativas_, 2), 12) * 1000);
  const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(espera).count();
  escreverNaTela(t("[a conexão caiu; religando em ") + std::to_string(segundos) + "s (" + std::to_string(tentativas_) +
                     "/5)]",
                 Cor::amarelo);
  religador_ = g_timeout_add(static_cast<guint>(espera.count()), &Terminal::religarAgora, this);
}

int Terminal::religarAgora(void* dado) {
  auto* t = static_cast<Terminal*>(dado);
  t->religador_ = 0;
  t->tarefas_.disparar(t->religar(), "religar o terminal");
  return G_SOURCE_REMOVE;
}

base::Tarefa<void> Terminal::religar() {
  if (conectado() || conectando || !servidor || descartado_) co_return;
  try {
    auto conexao = conectarAgora(*servidor, std::nullopt, std::nullopt, std::nullopt, true);
    co_await std::move(conexao);
    tentativas_ = 0;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[terminal] religamento falhou: %s\n", e.what());
    if (!conectado()) agendarReligamento();
  }
}

void Terminal::pararDeInsistir() {
  if (religador_) g_source_remove(religador_);
  religador_ = 0;
  tentativas_ = 0;
}

// ---- credentials ----

base::Tarefa<bool> Terminal::temCredencialLocal(Store& store, Servidor s) {
  if (arquivoExiste(s.chave)) co_return true;
  if (store.pronto() && arquivoExiste(store.readSshKeyPath(s.host, s.porta, s.usuario))) co_return true;
  if (senhasNaMemoria().count(chaveDoServidor(store, s))) co_return true;
  if (!store.pronto()) co_return false;
  auto leitura = store.readSshPassword(s.host, s.porta, s.usuario);
  auto senha = co_await std::move(leitura);
  co_return senha && !senha->empty();
}

base::Tarefa<void> Terminal::esquecerSenha(Store& store, Servidor s) {
  senhasNaMemoria().erase(chaveDoServidor(store, s));
  if (!store.pronto()) co_return;
  auto senha = store.deleteSshPassword(s.host, s.porta, s.usuario);
  co_await std::move(senha);
  auto chave = store.deleteSshKeyPath(s.host, s.porta, s.usuario);
  co_await std::move(chave);
}

base::Tarefa<void> Terminais::religarCaidos() {
  const auto lista = todos();
  for (Terminal* t : lista) {
    // One that went away meanwhile is skipped.
    const auto agora = todos();
    if (std::find(agora.begin(), agora.end(), t) == agora.end()) continue;
    if (!t->servidor || t->conectado() || t->conectando) continue;
    // A changed identity or a refused credential waits for the person: asking
    // again on every return to the window would reopen the identity question
    // as soon as it is answered.
    if (t->tipoDaFalha == TipoDaFalhaSsh::identidade || t->tipoDaFalha == TipoDaFalhaSsh::credencial) continue;
    const Servidor s = *t->servidor;
    auto consulta = Terminal::temCredencialLocal(store(), s);
    const bool local = co_await std::move(consulta);
    const auto depois = todos();
    if (std::find(depois.begin(), depois.end(), t) == depois.end() || t->conectado() || t->conectando) continue;
    if (local) {
      try {
        auto conexao = t->conectar(s);
        co_await std::move(conexao);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[terminal] nao religuei %s: %s\n", s.host.c_str(), e.what());
      }
    } else if (Terminal::aoReligarPeloCofre()) {
      try {
        auto religar = Terminal::aoReligarPeloCofre()(*t, s);
        co_await std::move(religar);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (const std::exception&) {
      }
    }
  }
}

} // namespace zerezi
