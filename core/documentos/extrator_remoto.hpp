#pragma once
// Reading on the maker's account server what this computer cannot read or
// the chosen model cannot see: a document's text, the text written in an
// image, or a stored image attachment's reference. Never fails: every
// failure comes back as a LeituraDoc with its reason.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"
#include "core/documentos/documentos.hpp"

namespace zerezi {

class ExtratorRemoto {
public:
  // What the extractor needs of the application state.
  struct Conta {
    // The base address of the maker's built-in provider; none when it is not configured.
    std::optional<std::string> enderecoDaCasa;
    std::function<base::Tarefa<std::string>()> chave;
    // Changes whenever the signed-in account changes.
    std::function<std::int64_t()> geracaoDaConta;
  };

  static bool disponivel(const Conta& conta) { return conta.enderecoDaCasa.has_value(); }
  static base::Tarefa<LeituraDoc> ler(Conta conta, std::string bytes, std::string nome);
  static base::Tarefa<LeituraDoc> lerImagem(Conta conta, std::string bytes, std::string mime);
  // The text is the server's reference for the stored image (it holds "anexo:").
  static base::Tarefa<LeituraDoc> guardarAnexo(Conta conta, std::string bytes, std::string mime);

  // "imagem." and png, webp, gif or jpg after the exact MIME type.
  static std::string nomeDaImagem(std::string_view mime);

private:
  enum class Leitura { documento, imagem, anexo };
  static base::Tarefa<LeituraDoc> _pedir(Conta conta, std::string corpo, Leitura leitura,
                                         std::chrono::milliseconds prazo);
};

} // namespace zerezi
