#pragma once
// Tool actions shown with an answer and the media they produced. Both are
// immutable; copies share one body, which is what "the same object" means
// for the protection of media below.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// `efemera`: shown in this session only, never kept.
struct DetalhesDaMidia {
  bool efemera = false;
  std::string miniatura;
  std::string origem;
  bool sensivel = false;
};

class MidiaDaAcao {
public:
  MidiaDaAcao(std::string fonte, std::string mime, std::string nome, DetalhesDaMidia detalhes = {});

  // nullopt for a value that is no object or a source that cannot be kept.
  static std::optional<MidiaDaAcao> fromJson(const nlohmann::ordered_json& valor);
  nlohmann::ordered_json toJson() const;

  const std::string& fonte() const { return c_->fonte; }
  const std::string& miniatura() const { return c_->miniatura; }
  const std::string& mime() const { return c_->mime; }
  const std::string& nome() const { return c_->nome; }
  const std::string& origem() const { return c_->origem; }
  bool sensivel() const { return c_->sensivel; }
  bool efemera() const { return c_->efemera; }
  // Ephemeral media and data addresses live in memory only.
  bool persistivel() const;
  bool imagem() const;

  bool mesmoObjeto(const MidiaDaAcao& outra) const { return c_ == outra.c_; }
  friend bool operator==(const MidiaDaAcao& a, const MidiaDaAcao& b) {
    return a.c_ == b.c_ || *a.c_ == *b.c_;
  }

private:
  struct Corpo {
    std::string fonte;
    std::string miniatura;
    std::string mime;
    std::string nome;
    std::string origem;
    bool sensivel = false;
    bool efemera = false;
    friend bool operator==(const Corpo&, const Corpo&) = default;
  };
  std::shared_ptr<const Corpo> c_;
};

class AcaoDaIa {
public:
  static constexpr std::size_t kMaximoDeMidias = 24;
  static constexpr std::size_t kMaximoDaSaida = 2000;

  struct Campos {
    std::string id;
    std::vector<MidiaDaAcao> midias;
    std::string ferramenta;
    std::string rotulo;
    std::string detalhe;
    bool ok = true;
    std::string diferenca; // "+<added> -<removed>"
    std::string diff;
    std::string saida;
    std::optional<std::int64_t> aposTexto;

    friend bool operator==(const Campos&, const Campos&) = default;
  };

  explicit AcaoDaIa(Campos campos);

  // Raises ErroDeRegistro when `apos_texto` holds a value that is not a number.
  static AcaoDaIa fromJson(const nlohmann::ordered_json& objeto);
  nlohmann::ordered_json toJson() const;
  const std::string& jsonCodificado() const;

  // Without terminal control sequences and at most 2000 characters.
  static std::string cortar(std::string_view texto);

  const Campos& campos() const { return c_->campos; }
  const std::string& id() const { return c_->campos.id; }
  const std::vector<MidiaDaAcao>& midias() const { return c_->campos.midias; }
  const std::string& ferramenta() const { return c_->campos.ferramenta; }
  const std::string& rotulo() const { return c_->campos.rotulo; }
  const std::string& detalhe() const { return c_->campos.detalhe; }
  bool ok() const { return c_->campos.ok; }
  const std::string& diferenca() const { return c_->campos.diferenca; }
  const std::string& diff() const { return c_->campos.diff; }
  const std::string& saida() const { return c_->campos.saida; }
  const std::optional<std::int64_t>& aposTexto() const { return c_->campos.aposTexto; }

  bool mesmoObjeto(const AcaoDaIa& outra) const { return c_ == outra.c_; }
  friend bool operator==(const AcaoDaIa& a, const AcaoDaIa& b) {
    return a.c_ == b.c_ || a.c_->campos == b.c_->campos;
  }

private:
  struct Corpo {
    explicit Corpo(Campos c) : campos(std::move(c)) {}
    Campos campos;
    mutable std::once_flag codificado;
    mutable std::string json;
  };
  std::shared_ptr<const Corpo> c_;
};

// Every medium that shares a file or thumbnail, directly or through a chain,
// with a sensitive or ephemeral one becomes sensitive, and with an ephemeral
// one also ephemeral. Untouched media stay the very same objects.
std::vector<MidiaDaAcao> protegerMidiasDaAcao(const std::vector<MidiaDaAcao>& midias);
// The same across all actions of a message; unchanged actions stay the same objects.
std::vector<AcaoDaIa> protegerAcoesDaIa(const std::vector<AcaoDaIa>& acoes);

// A service path fetched with the account's credentials: a generated video's
// file or cover, or a file of the user's library.
bool ehFontePrivadaDeMidia(std::string_view texto);

} // namespace zerezi
