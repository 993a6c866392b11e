#pragma once
// A search server on loopback answering as one kind does: SearXNG's JSON
// search, OpenWebUI's web-search endpoint, the Brave Search API or Tavily's
// search API, each with its own path, method, key header and result shape,
// and each refusing a wrong key the way that service does.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

typedef struct _SoupServer SoupServer;

namespace fakes {

class ServidorDePesquisa {
public:
  enum class Tipo { searxng, openWebUi, brave, tavily };

  struct Achado {
    std::string titulo;
    std::string url;
    std::string trecho;
  };
  struct Pedido {
    std::string metodo;
    std::string caminho;
    std::map<std::string, std::string> parametros; // decoded
    std::string corpo;
    std::map<std::string, std::string> cabecalhos; // names lower-cased
  };

  // `chave` empty: a SearXNG or OpenWebUI that asks for none. Brave and
  // Tavily always ask for `chave`.
  explicit ServidorDePesquisa(Tipo tipo, std::string chave = "");
  ~ServidorDePesquisa();
  ServidorDePesquisa(const ServidorDePesquisa&) = delete;
  ServidorDePesquisa& operator=(const ServidorDePesquisa&) = delete;

  // "http://127.0.0.1:<porta>", to which each kind adds its path.
  std::string raiz() const;
  // The address a person would type for this kind: the root of a
  // self-hosted server, the full search address of a public service.
  std::string endereco() const;
  int porta() const { return porta_; }

  std::vector<Achado> achados;
  std::vector<Pedido> pedidos;
  // While set, answers wait until soltar(), as a slow server keeps a search waiting.
  bool segurar = false;
  void soltar();
  std::size_t segurados() const { return segurados_.size(); }

private:
  Tipo tipo_;
  std::string chave_;
  SoupServer* servidor_ = nullptr;
  int porta_ = 0;
  std::vector<void*> segurados_; // SoupServerMessage

  friend struct ContextoDoServidorDePesquisa;
};

} // namespace fakes
