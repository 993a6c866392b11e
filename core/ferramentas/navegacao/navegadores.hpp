#pragma once
// The in-app browsers: one session of tabs per conversation, kept past the
// panels that show it until the conversation goes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

// The web engine behind one tab, lent by the screens: core draws nothing.
class MotorDaAba {
public:
  virtual ~MotorDaAba() = default;
  virtual void carregar(const std::string& url) = 0;
  // The page's visible text; none when it cannot be read.
  virtual base::Tarefa<std::optional<std::string>> conteudo() = 0;
};

// One tab: its address and state, and the engine once the panel started
// one (none where the engine cannot load: the tab then holds a message).
struct AbaDeNavegador {
  AbaDeNavegador();
  // Never reused, so a panel can tell a new tab from a closed one.
  std::uint64_t id;
  std::string campoEndereco;
  bool carregando = false;
  std::string titulo = "Nova aba";
  std::string url;
  std::optional<std::string> pendente;
  std::optional<std::string> erro;
  std::shared_ptr<MotorDaAba> motor;
};

class SessaoDeNavegador : public base::Ouvivel {
public:
  static constexpr std::size_t kMaximoDeAbas = 8;

  SessaoDeNavegador();

  const std::vector<std::unique_ptr<AbaDeNavegador>>& abas() const { return abas_; }
  std::size_t indiceAtivo() const { return indiceAtivo_; }
  // The active tab, its index kept within the tabs.
  AbaDeNavegador& ativa();

  // False, and nothing changes, when the session already has eight tabs.
  bool criarAba();
  // Only an index within the tabs that is not the active one.
  void selecionar(std::size_t indice);
  // The last tab closed leaves a fresh one in its place.
  void fechar(std::size_t indice);
  // Puts the address on the active tab, to load when an engine can.
  void abrirUrl(const std::string& endereco);
  // The text of the active tab's page: none without a web engine.
  base::Tarefa<std::optional<std::string>> conteudoDaAbaAtiva();
  // The tab of that id; none once it closed.
  AbaDeNavegador* aba(std::uint64_t id);

private:
  std::vector<std::unique_ptr<AbaDeNavegador>> abas_;
  std::size_t indiceAtivo_ = 0;
};

class Navegadores {
public:
  // Places without a conversation share this session.
  static constexpr const char* kAvulsa = "_avulsa";

  static Navegadores& instance();

  // The session of a conversation (none or empty: the shared one), made on
  // first use.
  SessaoDeNavegador& de(const std::optional<std::string>& conversaId);
  // The same session, shared with a panel that may outlive its discarding.
  std::shared_ptr<SessaoDeNavegador> compartilhada(const std::optional<std::string>& conversaId);
  // After a conversation was deleted; nothing when it had no session.
  void descartar(const std::string& conversaId);
  bool tem(const std::string& conversaId) const;

private:
  std::map<std::string, std::shared_ptr<SessaoDeNavegador>> sessoes_;
};

// What the address bar makes of a typed text: "" for nothing, an http(s)
// address as it is, a dotted word without spaces behind https://, anything
// else a web search.
std::string normalizarEnderecoDoNavegador(const std::string& texto);

} // namespace zerezi
