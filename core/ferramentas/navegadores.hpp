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

// One tab. This build embeds no web engine, so a tab keeps its address and
// its message, never a page.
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
