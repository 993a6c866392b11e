#pragma once
// What the folder server's files share: its state, the path rules and the
// file operations, which block and run on a worker.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/tipos_gio.hpp"
#include "core/pasta_rede/servidor_de_pasta.hpp"

typedef struct _SoupServer SoupServer;
typedef struct _GSocket GSocket;

namespace zerezi {

struct ServidorDePasta::Estado {
  ServidorDePasta* dono = nullptr;
  SoupServer* servidor = nullptr;
  GSocket* procura = nullptr;
  GSource* fonteDaProcura = nullptr;
  unsigned fonteDoCodigo = 0; // the code's expiry
  std::string raiz;
  std::string codigo;
  std::string chave;
  std::string donoDasTarefas;
  int tentativasErradas = 0;
  std::chrono::steady_clock::time_point codigoFeitoEm;
  // Wrong codes per peer address, since the code was made.
  std::map<std::string, int> errosPorAparelho;
  int porta = 0;
  // Grows on every start and stop: a request that outlives its share is dropped.
  std::uint64_t geracao = 0;
  base::Ouvivel alteracoes;
  base::EscopoDeTarefas pedidos;
};

namespace servidor_pasta {

// The answer of one operation: a status and, for 2xx, a JSON body.
struct Resposta {
  int status = 200;
  std::optional<nlohmann::json> json;
};

// The operation was refused because it would leave the share (403).
class Recusa : public std::runtime_error {
public:
  Recusa() : std::runtime_error("fora da pasta") {}
};

// ---- paths and what a request carries (servidor_de_pasta_pedido.cpp) ----
// `_dentro`: the path on its text alone (absent or empty: the root; relative:
// under the root), "." and ".." folded; none when it leaves the root.
std::optional<std::string> dentro(const std::string& raiz, const std::string& valor);
// The path of the search below `base`, slashes only.
std::string relativo(std::string caminho, std::string base);
// `caminho` equals `raiz` or lies under it by whole segments.
bool sob(const std::string& caminho, const std::string& raiz);

// A decimal parameter, "+" allowed; none for anything else or out of range.
std::optional<long long> inteiro(const std::string& texto);
// The bytes as UTF-8, ill-formed sequences replaced.
std::string valido(std::string_view bytes);
// The code a pairing body offers: its "codigo" member as text (another
// kind as its JSON), empty when the body has none.
std::string codigoDoPareamento(const std::vector<std::uint8_t>& corpo);

// ---- the files (servidor_de_pasta_arquivos.cpp) ----

// How a path is turned into the one the operation touches.
enum class Ultimo { seguir, naoSeguir };
// The path with every link resolved (the last one too with `seguir`),
// missing components kept as given; none when it resolves outside
// `raizReal` or meets a link that points nowhere.
std::optional<std::string> real(const std::string& caminho, const std::string& raizReal, Ultimo ultimo);
// The real path of the shared root; throws when it is gone, refuses when it
// no longer is the folder that was shared.
std::string raizReal(const std::string& raiz);

// The plain operations, on a path already accepted by `dentro`. Blocking.
Resposta listar(const std::string& raiz, const std::string& pasta);
Resposta existe(const std::string& raiz, const std::string& caminho);
Resposta gravar(const std::string& raiz, const std::string& caminho, const std::vector<std::uint8_t>& bytes);
Resposta criarArquivo(const std::string& raiz, const std::string& caminho);
Resposta criarPasta(const std::string& raiz, const std::string& caminho);
Resposta mover(const std::string& raiz, const std::string& de, const std::string& para);
Resposta remover(const std::string& raiz, const std::string& caminho);
// Throws base::ErroDeRegex for a bad pattern.
Resposta buscar(const std::string& raiz, const std::string& pasta, const std::string& padrao, int teto);
// The open file for "/ler" and its size; status 404 when there is none.
struct Leitura {
  int status = 200;
  int fd = -1;
  std::int64_t tamanho = 0;
};
Leitura abrirParaLer(const std::string& raiz, const std::string& caminho);

nlohmann::json itemParaJson(const ItemArquivo& item);

} // namespace servidor_pasta
} // namespace zerezi
