#pragma once
// A downloadable model and its files, as the catalogue, a hub search and the
// download registry describe it; one JSON shape for all three.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct ArquivoDoModelo {
  std::string nome; // path inside the repository, "/" between folders
  std::int64_t tamanho = 0;
  std::string sha256; // lower-case hexadecimal, empty when unknown

  // Nothing when the record is unreadable: a non-object, or a size that is
  // not a number.
  static std::optional<ArquivoDoModelo> fromJson(const nlohmann::json& j);
  static std::optional<ArquivoDoModelo> fromJson(const nlohmann::ordered_json& j);
  nlohmann::ordered_json toJson() const;

  bool operator==(const ArquivoDoModelo&) const = default;
};

struct ModeloParaBaixar {
  using Data = std::chrono::sys_seconds;

  std::string id;
  std::string nome;
  std::string repo; // "owner/name" on the hub
  std::vector<ArquivoDoModelo> arquivos;
  std::string familia;
  std::string licenca;
  std::string licencaUrl;
  std::optional<double> parametrosB;
  std::optional<std::int64_t> camadas;
  std::optional<std::int64_t> kvBytesPorToken;
  std::optional<std::int64_t> contextoMaximo;
  std::vector<std::string> tags;
  std::map<std::string, std::string> descricao; // language code → text
  bool curado = false;
  std::string autor;
  std::string logo; // use only after caminhoDeLogoSeguro
  std::optional<std::int64_t> downloads;
  std::optional<std::int64_t> curtidas;
  std::optional<Data> criadoEm;
  std::optional<Data> atualizadoEm;
  bool descoberto = false;

  // Nothing when the record is unreadable and the caller should skip it.
  // `curado` is the caller's word, never read from the record.
  static std::optional<ModeloParaBaixar> fromJson(const nlohmann::json& j, bool curado);
  static std::optional<ModeloParaBaixar> fromJson(const nlohmann::ordered_json& j, bool curado);
  nlohmann::ordered_json toJson() const;

  // The sum of the files' sizes.
  std::int64_t tamanho() const;
  // The description in `idioma`, else English, else Portuguese, else "".
  std::string descricaoNoIdioma(std::string_view idioma) const;

  bool operator==(const ModeloParaBaixar&) const = default;
};

// An ISO-8601 date ("2024-05-01") or date-time; a time without an offset is
// taken as UTC, one with an offset is brought to UTC. Nothing when it does
// not parse.
std::optional<ModeloParaBaixar::Data> lerData(std::string_view texto);
// The UTC day of a date, "YYYY-MM-DD".
std::string diaDe(ModeloParaBaixar::Data data);

// Whether a catalogue's logo path may be fetched and cached: one lower-case
// file name under "logos/", ending in ".webp".
bool caminhoDeLogoSeguro(std::string_view caminho);

// A file name's numbered-part suffix, "-00001-of-00003.gguf" in any case.
struct ParteDoArquivo {
  int parte = 0;
  int partes = 0;
  std::size_t inicio = 0; // where the suffix begins in the name
};
std::optional<ParteDoArquivo> parteDoArquivo(std::string_view nome);

} // namespace zerezi
