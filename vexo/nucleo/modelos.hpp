#pragma once
// The plain records of the report assistant and its service: attachments,
// environment, receipt, the person's own reports and the account's
// credentials. All immutable once built.
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// A failure the report chat knows by its code ("rede", "entrar",
// "conta_alterada", "anexo_invalido", "tipo_anexo_invalido", "video_invalido").
class VexoFalha : public std::runtime_error {
public:
  explicit VexoFalha(std::string codigo) : std::runtime_error(codigo), codigo_(std::move(codigo)) {}
  const std::string& codigo() const noexcept { return codigo_; }

private:
  std::string codigo_;
};

// A record refused at construction or when read from the service; what()
// is the code ("anexo_invalido", "recibo_invalido", "relato_invalido").
class ErroDeFormatoDoVexo : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

class VexoAnexo {
public:
  static constexpr std::size_t kMaximoDeAnexos = 4;
  static constexpr std::size_t kBytesPorAnexo = 8388608;
  static constexpr std::size_t kBytesNoTotal = 12582912;

  // Throws ErroDeFormatoDoVexo("anexo_invalido") for a type outside the six
  // accepted ones or a size outside 1..8 MiB.
  VexoAnexo(std::string nome, std::string mime, std::string bytes);

  const std::string& nome() const noexcept { return nome_; }
  const std::string& mime() const noexcept { return mime_; }
  const std::string& bytes() const noexcept { return *bytes_; }
  std::size_t tamanho() const noexcept { return bytes_->size(); }

  static bool mimeAceito(std::string_view mime);
  // "data:<mime>;base64,<standard base64>".
  std::string dados() const;
  // {nome, mime, dados} in that order.
  nlohmann::ordered_json toJson() const;
  // Whether `novo` still fits a report that holds `lista`.
  static bool cabe(const std::vector<VexoAnexo>& lista, const VexoAnexo& novo);
  static std::size_t bytesDe(const std::vector<VexoAnexo>& lista);

private:
  std::string nome_;
  std::string mime_;
  // Shared between copies: the content never changes.
  std::shared_ptr<const std::string> bytes_;
};

struct VexoAmbiente {
  std::string versao;
  std::string plataforma;
  std::string aparelho = "Linux desktop";
  std::string idioma;
  // {versao, plataforma, aparelho, idioma} in that order.
  nlohmann::ordered_json toJson() const;
};

struct VexoRecibo {
  std::string id;
  std::string resumo;
  // "^[A-Za-z0-9_-]{1,100}$", shared with VexoRelato.
  static bool idValido(std::string_view id);
  // Throws ErroDeFormatoDoVexo("recibo_invalido").
  static VexoRecibo fromJson(const nlohmann::ordered_json& j);
};

struct VexoRelato {
  std::string id;
  std::string titulo;
  // "recebido", "corrigindo", "publicado", "concluido" or "rejeitado".
  std::string estado;
  std::string retorno;
  std::string versao;
  // Throws ErroDeFormatoDoVexo("relato_invalido").
  static VexoRelato fromJson(const nlohmann::ordered_json& j);
};

// The signed-in person's credentials for the report's account routes.
struct VexoConta {
  // The account-service base address of the person's provider.
  std::string base;
  // That provider's account key; never empty.
  std::string chave;
  // True while the account, the provider and the report session are unchanged.
  std::function<bool()> atual;
};

} // namespace zerezi
