#pragma once
// The connected notes vault: its setting, the storage every listing, read and
// write goes through, the paths kept inside it, and the agent's tools on it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store_entregue.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class Store;

// A path refused for the vault; its text goes back to the model.
class CaminhoForaDoCofre : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A vault-relative path, `/` between segments, with no way out of the vault
// and none into the notes application's own folders; `nota` appends ".md"
// when missing. Throws CaminhoForaDoCofre.
std::string caminhoSeguro(std::string_view texto, bool nota = false);

struct ItemDoCofre {
  std::string caminho;         // relative to the root, ends in ".md"
  std::int64_t modificado = 0; // ms since the epoch; 0 when unknown
};

enum class ModoGravacao { criar, substituir };

// Storage of one vault. Every operation takes a vault-relative path.
class ArmazemDoCofre {
public:
  virtual ~ArmazemDoCofre() = default;
  virtual base::Tarefa<std::vector<ItemDoCofre>> listar() = 0;
  virtual base::Tarefa<std::string> ler(std::string caminho) = 0;
  virtual base::Tarefa<void> gravar(std::string caminho, std::string conteudo, ModoGravacao modo) = 0;
  virtual base::Tarefa<bool> existe(std::string caminho) = 0;
  // A file of the vault's ".obsidian" folder, by base name.
  virtual base::Tarefa<std::string> lerConfiguracao(std::string nome) = 0;
};

// A vault that is a folder on this computer.
class ArmazemPasta final : public ArmazemDoCofre {
public:
  explicit ArmazemPasta(std::string raiz) : raiz_(std::move(raiz)) {}
  base::Tarefa<std::vector<ItemDoCofre>> listar() override;
  base::Tarefa<std::string> ler(std::string caminho) override;
  // Through no symbolic link at all, not even one that stays inside: each
  // folder is opened from the one above, and the note is renamed into the
  // folder held open, so a link swapped in after the check is never taken.
  base::Tarefa<void> gravar(std::string caminho, std::string conteudo, ModoGravacao modo) override;
  base::Tarefa<bool> existe(std::string caminho) override;
  base::Tarefa<std::string> lerConfiguracao(std::string nome) override;

  // The absolute target of a relative path, refused when it leaves the root
  // by its text or through a symbolic link.
  std::string _abs(const std::string& caminho) const;
  const std::string& raiz() const { return raiz_; }

  // Runs on the worker between the new note's last check and its publishing,
  // its folder already held open (tests make a rival note or a link appear
  // there).
  std::function<void()> antesDePublicar;

private:
  std::string raiz_;
};

// A vault chosen through the platform's document picker (a "content://"
// address); every operation is a call on the platform's channel.
class ArmazemAndroid final : public ArmazemDoCofre {
public:
  // Method name and arguments; the answer as JSON (null for none). Unset on
  // a desktop without such a channel: every operation fails.
  using Canal = std::function<base::Tarefa<nlohmann::json>(std::string metodo, nlohmann::json argumentos)>;
  static Canal& canal();

  explicit ArmazemAndroid(std::string uri) : uri_(std::move(uri)) {}
  base::Tarefa<std::vector<ItemDoCofre>> listar() override;
  base::Tarefa<std::string> ler(std::string caminho) override;
  base::Tarefa<void> gravar(std::string caminho, std::string conteudo, ModoGravacao modo) override;
  base::Tarefa<bool> existe(std::string caminho) override;
  base::Tarefa<std::string> lerConfiguracao(std::string nome) override;
  const std::string& uri() const { return uri_; }

private:
  base::Tarefa<nlohmann::json> chamar(std::string metodo, nlohmann::json argumentos);
  std::string uri_;
};

// The local calendar date the daily note is named after.
struct DataDoCofre {
  int ano = 1970;
  int mes = 1;         // 1..12
  int dia = 1;         // 1..31
  int diaDaSemana = 4; // 1 Monday .. 7 Sunday
};
DataDoCofre dataDeHoje();
// Obsidian's date format (YYYY, YY, MMMM, MMM, MM, M, DD, D, dddd, ddd, and
// [literal] text), month and weekday names in Portuguese.
std::string formatarDataObsidian(const DataDoCofre& data, std::string_view formato);
// A title made safe as a note's file name; "Conversa" when nothing is left.
std::string nomeDeArquivo(std::string_view titulo);
// `novo` appended after the old text with a blank line between.
std::string juntar(std::string_view antigo, std::string_view novo);
// The text under a frontmatter block of the extra fields and tags, unless it
// already has its own block.
std::string comFrontmatter(std::string_view texto, const std::vector<std::string>& tags,
                           const std::vector<std::pair<std::string, std::string>>& extra = {});
// Lower case, the Portuguese accents taken off.
std::string normalizar(std::string_view texto);
// A short excerpt of the text around the first query word it holds.
std::string trechoEm(std::string_view texto, const std::vector<std::string>& palavras);

class CofreObsidian : public base::Ouvivel {
public:
  static CofreObsidian& instance();
  // Reads the vault from the settings (a JSON object {raiz, nome}); anything
  // else leaves no vault.
  // The store is kept for the later changes.
  base::Tarefa<void> carregar(Store& store);
  // Empty when no vault is connected.
  std::string raiz;
  std::string nome;

  bool configurado() const { return !raiz.empty(); }

  // Connects the vault at `raizNova` under `nomeNovo`, stores it and tells
  // the listeners.
  base::Tarefa<void> definir(std::string nomeNovo, std::string raizNova);
  // Forgets the vault and tells the listeners.
  base::Tarefa<void> desconectar();

  struct Teste {
    int notas = 0;
    bool pareceCofre = false;
  };
  // Counts the vault's notes and whether the root holds ".obsidian". Fails
  // when no vault is set or the folder cannot be listed.
  base::Tarefa<Teste> testar();
  // The vault's tools for a model; none without a vault or when the
  // permissions deny the vault.
  std::vector<FerramentaSpec> especs() const;
  // Whether the tool writes; a name outside the catalogue counts as writing.
  static bool escreve(const std::string& nome);

  // What one tool call answers: the outcome, a short label and the text for
  // the model.
  struct Resultado {
    bool ok = false;
    std::string rotulo;
    std::string saida;
  };
  // Runs one "obsidian_" call; every failure becomes a result.
  base::Tarefa<Resultado> executar(std::string nomeDaFerramenta, nlohmann::ordered_json args);

  // The storage of the current vault; none without one.
  std::unique_ptr<ArmazemDoCofre> _armazem() const;
  // A listed note's text, read again only when its modification time moved;
  // empty (and not kept) when it cannot be read.
  base::Tarefa<std::string> _textoCacheado(ArmazemDoCofre& armazem, ItemDoCofre item);
  void _esquecerTexto(const std::string& caminho) { cache_.erase(caminho); }
  static bool _temTag(std::string_view texto, std::string_view tag);

private:
  base::Tarefa<Resultado> _rodar(std::string nome, nlohmann::ordered_json args);
  base::Tarefa<Resultado> _buscar(ArmazemDoCofre& armazem, nlohmann::ordered_json args);
  base::Tarefa<Resultado> _listar(ArmazemDoCofre& armazem, std::string pasta);
  base::Tarefa<Resultado> _criar(ArmazemDoCofre& armazem, nlohmann::ordered_json args);
  base::Tarefa<Resultado> _anexar(ArmazemDoCofre& armazem, nlohmann::ordered_json args);
  base::Tarefa<Resultado> _notaDoDia(ArmazemDoCofre& armazem, std::string texto);
  base::Tarefa<Resultado> _salvarConversa(ArmazemDoCofre& armazem, nlohmann::ordered_json args);
  base::Tarefa<void> _autorizar(std::string descricao, std::string texto);
  base::Tarefa<Resultado> _conferir(ArmazemDoCofre& armazem, std::string caminho, std::string texto,
                                    std::string rotulo);

  StoreEntregue store_{"CofreObsidian"};
  std::map<std::string, std::pair<std::int64_t, std::string>> cache_;
};

} // namespace zerezi
