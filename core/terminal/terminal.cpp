#include "core/terminal/terminal.hpp"

#include <cstdio>

#include <glib.h>

#include <gio/gio.h>

#include "base/texto.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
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
  if (auto* e = dynamic_cast<const ErroSsh*>(&erro)) return e->tipo();
  return TipoDaFalhaSsh::passageira;
}

std::string motivoDaFalha(const std::exception& erro) { return base::aparar(erro.what()); }

Terminal::~Terminal() {
  if (cliente_) cliente_->fechar();
}

std::function<std::optional<std::string>()>& Terminal::idDaConversaAberta() {
  static std::function<std::optional<std::string>()> f;
  return f;
}

std::function<void(Terminal&, const Servidor&)>& Terminal::aoConectarSsh() {
  static std::function<void(Terminal&, const Servidor&)> f;
  return f;
}

std::function<base::Tarefa<bool>(Terminal&, Servidor)>& Terminal::religarPeloCofre() {
  static std::function<base::Tarefa<bool>(Terminal&, Servidor)> f;
  return f;
}

void Terminal::definirAbridor(AbridorSsh a) { abridor() = std::move(a); }

void Terminal::anotar(int evento, std::optional<int> falha) {
  if (!servidor) return;
  auto& diario = DiarioDeConexoes::instance();
  RegistroDeConexao r;
  r.destino = destinoSsh(servidor->usuario, servidor->host, servidor->porta);
  r.evento = static_cast<EventoDeConexao>(evento);
  r.em = agoraMs();
  if (falha) r.falha = static_cast<FalhaDeConexao>(*falha);
  diario.anotar(std::move(r), diario.conta());
}

base::Tarefa<void> Terminal::conectar(Servidor s, std::optional<std::string> chavePrivada,
                                      std::optional<std::string> senha) {
  if (cliente_) {
    cliente_->fechar();
    cliente_.reset();
  }
  conectando = true;
  ultimaFalha.reset();
  tipoDaFalha.reset();
  servidor = s;
  notifyListeners();
  anotar(static_cast<int>(EventoDeConexao::conectando));
  try {
    if (!abridor()) {
      throw ErroSsh(TipoDaFalhaSsh::passageira, t("A conexão SSH ainda não está disponível neste aparelho."));
    }
    auto abertura = abridor()(PedidoDeConexaoSsh{s, chavePrivada, senha});
    auto cliente = co_await std::move(abertura);
    if (!cliente) throw ErroSsh(TipoDaFalhaSsh::passageira, t("A conexão SSH ainda não está disponível neste aparelho."));
    cliente_ = std::move(cliente);
  } catch (const base::TarefaCancelada&) {
    conectando = false;
    notifyListeners();
    throw;
  } catch (const std::exception& e) {
    conectando = false;
    const auto tipo = tipoDaFalhaSsh(e);
    anotar(static_cast<int>(EventoDeConexao::erro),
           static_cast<int>(tipo == TipoDaFalhaSsh::credencial   ? FalhaDeConexao::autenticacao
                            : tipo == TipoDaFalhaSsh::identidade ? FalhaDeConexao::identidade
                                                                 : FalhaDeConexao::outra));
    registrarFalha(motivoDaFalha(e), tipo);
    throw;
  }
  conectando = false;
  senhaDaChave = senha;
  anotar(static_cast<int>(EventoDeConexao::conectou));
  notifyListeners();
  if (aoConectarSsh()) aoConectarSsh()(*this, s);
}

void Terminal::desconectar() {
  const bool estava = cliente_ != nullptr || conectando;
  if (cliente_) {
    cliente_->fechar();
    cliente_.reset();
  }
  if (estava) anotar(static_cast<int>(EventoDeConexao::desconectou));
  conectando = false;
  senhaDaChave.reset();
  servidor.reset();
  notifyListeners();
}

void Terminal::registrarFalha(std::string texto, TipoDaFalhaSsh tipo) {
  ultimaFalha = std::move(texto);
  tipoDaFalha = tipo;
  notifyListeners();
}

void Terminal::limparFalha() {
  ultimaFalha.reset();
  tipoDaFalha.reset();
  notifyListeners();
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
    auto execucao = cliente_->executar(comandoDeArquivo(nome, texto));
    co_await std::move(execucao);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[ssh] nao arquivei o chat %s: %s\n", nome.c_str(), e.what());
  }
}

base::Tarefa<bool> Terminal::temCredencialLocal(Store& store, Servidor s) {
  std::vector<std::string> arquivos;
  if (s.chave && !base::aparar(*s.chave).empty()) arquivos.push_back(base::aparar(*s.chave));
  if (auto c = store.readSshKeyPath(s.host, s.porta, s.usuario); c && !c->empty()) arquivos.push_back(*c);
  for (const auto& a : arquivos)
    if (g_file_test(a.c_str(), G_FILE_TEST_IS_REGULAR)) co_return true;
  auto leitura = store.readSshPassword(s.host, s.porta, s.usuario);
  auto senha = co_await std::move(leitura);
  co_return senha && !senha->empty();
}

// ---- Terminais ----

Terminais& Terminais::instance() {
  static Terminais t;
  return t;
}

Terminal& Terminais::de(const std::string& id) {
  auto& t = terminais_[chaveDoRegistro(id)];
  if (!t) t = std::make_unique<Terminal>();
  return *t;
}

Terminal* Terminais::existente(const std::string& id) const {
  auto it = terminais_.find(chaveDoRegistro(id));
  return it == terminais_.end() ? nullptr : it->second.get();
}

std::optional<std::string> Terminais::idDe(const Terminal& terminal) const {
  for (const auto& [id, t] : terminais_)
    if (t.get() == &terminal) return id == kAvulsa ? std::nullopt : std::optional<std::string>(id);
  return std::nullopt;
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

void Terminais::descartar(const std::string& id) {
  auto it = terminais_.find(chaveDoRegistro(id));
  if (it == terminais_.end()) return;
  it->second->desconectar();
  terminais_.erase(it);
}

base::Tarefa<void> Terminais::fecharTodos() {
  for (auto& [id, t] : terminais_) t->desconectar();
  terminais_.clear();
  co_return;
}

} // namespace zerezi
