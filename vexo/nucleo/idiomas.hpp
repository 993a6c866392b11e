#pragma once
// The report assistant's texts replaced per language by tables the maker
// publishes: accepted only when listed in an Ed25519-signed list and matching
// its SHA-256, cached in the settings store and checked again at every load.
// One instance per process.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace base {
class Sinal;
}

namespace zerezi {

class ArmazemDePreferencias;

// The list's public key: ZEREZI_CHAVE_IDIOMAS from the environment, else the
// build's default (standard base64 of 32 bytes; empty accepts nothing).
std::string chaveDosIdiomas();

class VexoIdiomas {
public:
  static constexpr const char* kChaveLista = "vexo:i18n:lista";
  static constexpr const char* kChaveAssinatura = "vexo:i18n:sig";
  static constexpr const char* kPrefixoDoIdioma = "vexo:i18n:";
  static constexpr const char* kCaminhoDaLista = "/i18n/v1/vexo-relatos/idiomas";

  // The built-in text of a key in a language, used when no accepted table
  // has it.
  using Embutidos = std::function<std::string(std::string_view chave, std::string_view idioma)>;

  // `preferencias` null: the process's settings store. It must outlive this.
  VexoIdiomas(Embutidos embutidos, ArmazemDePreferencias* preferencias = nullptr,
              std::string chavePublica = chaveDosIdiomas(), std::string origem = {});
  ~VexoIdiomas();
  VexoIdiomas(const VexoIdiomas&) = delete;
  VexoIdiomas& operator=(const VexoIdiomas&) = delete;

  // The process's instance, built-in texts installed by the report flow.
  static VexoIdiomas& compartilhado();
  void definirEmbutidos(Embutidos embutidos);

  std::string texto(std::string_view chave, std::string_view idioma) const;
  // The accepted table's text alone.
  std::optional<std::string> substituto(std::string_view chave, std::string_view idioma) const;

  // Never fails.
  base::Tarefa<void> carregarCache(std::string idioma);
  // One refresh at a time: a call while one runs waits for that one. Never fails.
  base::Tarefa<void> atualizar(std::string idioma);

  bool _assinada(std::string_view documento, std::string_view assinatura) const;
  // The list's complete entry for the language, or none.
  static std::optional<nlohmann::json> _idioma(std::string_view documento, std::string_view idioma);
  bool _aceitar(std::string_view arquivo, const nlohmann::json& entrada, const std::string& idioma);
  // The entry's `url` resolved against "/i18n/v1/" of the origin, when it
  // stays on the origin under "/i18n/v1/vexo-relatos/"; empty otherwise.
  std::string _enderecoDoArquivo(std::string_view url) const;

private:
  base::Tarefa<void> _atualizar(std::string idioma);
  base::Tarefa<void> rodarAtualizacao(std::string idioma, std::shared_ptr<base::Sinal> fim);
  ArmazemDePreferencias* preferencias() const;

  Embutidos embutidos_;
  ArmazemDePreferencias* preferencias_;
  std::string chavePublica_;
  std::string origem_;
  // Replaced whole per language, so a repaint reads the old table or the new one.
  std::map<std::string, std::shared_ptr<const std::map<std::string, std::string>>, std::less<>> tabelas_;
  std::shared_ptr<base::Sinal> emAndamento_;
  std::unique_ptr<base::EscopoDeTarefas> escopo_;
};

} // namespace zerezi
