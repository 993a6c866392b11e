#include "vexo/midia_do_relato.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "app/chat/midias/imagem_compacta.hpp"
#include "vexo/nucleo/modelos.hpp"

namespace zerezi {

namespace fs = std::filesystem;
using midia_do_relato::limiteDaMidia;
using midia_do_relato::limiteDePixels;
using midia_do_relato::limiteDoArquivo;

namespace midia_do_relato {
namespace {

struct TipoDoRelato {
  std::string_view extensao;
  std::string_view mime;
};

constexpr TipoDoRelato kTiposDoRelato[] = {
    {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},        {"webp", "image/webp"},
    {"mp4", "video/mp4"},  {"webm", "video/webm"}, {"mov", "video/quicktime"},
};

std::string minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string extensaoDoMime(std::string_view mime) {
  for (const auto& t : kTiposDoRelato)
    if (t.mime == mime) return std::string(t.extensao);
  return {};
}

// What a picture's header says, read without decoding it: a decoder is
// given only a picture whose size and frame count are already known.
struct CabecalhoDaImagem {
  std::uint64_t largura = 0, altura = 0;
  std::uint64_t quadros = 1;
};

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint32_t le24(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16); }

std::optional<CabecalhoDaImagem> cabecalhoPng(const std::vector<std::uint8_t>& b) {
  static constexpr std::uint8_t kAssinatura[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 33 || !std::equal(std::begin(kAssinatura), std::end(kAssinatura), b.begin())) return std::nullopt;
  if (std::string_view(reinterpret_cast<const char*>(&b[12]), 4) != "IHDR") return std::nullopt;
  CabecalhoDaImagem c{be32(&b[16]), be32(&b[20]), 1};
  // An animated PNG announces its frames in acTL before the first IDAT.
  for (std::size_t i = 8; i + 8 <= b.size();) {
    const std::uint32_t n = be32(&b[i]);
    const std::string_view tipo(reinterpret_cast<const char*>(&b[i + 4]), 4);
    if (tipo == "IDAT" || tipo == "IEND") break;
    if (tipo == "acTL" && i + 12 <= b.size()) c.quadros = std::max<std::uint64_t>(1, be32(&b[i + 8]));
    if (n > b.size() - i - 8 || b.size() - i - 8 - n < 4) break;
    i += 12 + std::size_t(n);
  }
  return c;
}

std::optional<CabecalhoDaImagem> cabecalhoJpeg(const std::vector<std::uint8_t>& b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  for (std::size_t i = 2; i + 4 <= b.size();) {
    if (b[i] != 0xFF) return std::nullopt;
    const std::uint8_t m = b[i + 1];
    if (m == 0xFF) {
      ++i;
      continue;
    }
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    const std::size_t n = (std::size_t(b[i + 2]) << 8) | b[i + 3];
    const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      if (i + 9 > b.size()) return std::nullopt;
      return CabecalhoDaImagem{(std::uint64_t(b[i + 7]) << 8) | b[i + 8], (std::uint64_t(b[i + 5]) << 8) | b[i + 6], 1};
    }
    if (m == 0xD9 || m == 0xDA || n < 2) return std::nullopt;
    i += 2 + n;
  }
  return std::nullopt;
}

std::optional<CabecalhoDaImagem> cabecalhoWebp(const std::vector<std::uint8_t>& b) {
  if (b.size() < 30 || std::string_view(reinterpret_cast<const char*>(b.data()), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<const char*>(&b[8]), 4) != "WEBP")
    return std::nullopt;
  std::optional<CabecalhoDaImagem> c;
  std::uint64_t quadros = 0;
  for (std::size_t i = 12; i + 8 <= b.size();) {
    const std::string_view tipo(reinterpret_cast<const char*>(&b[i]), 4);
    const std::uint32_t n = le32(&b[i + 4]);
    const std::uint8_t* d = &b[i + 8];
    const std::size_t resta = b.size() - i - 8;
    if (!c && tipo == "VP8X" && resta >= 10) {
      c = CabecalhoDaImagem{std::uint64_t(le24(d + 4)) + 1, std::uint64_t(le24(d + 7)) + 1, 1};
    } else if (!c && tipo == "VP8 " && resta >= 10) {
      c = CabecalhoDaImagem{std::uint64_t(d[6] | (d[7] << 8)) & 0x3FFF, std::uint64_t(d[8] | (d[9] << 8)) & 0x3FFF, 1};
    } else if (!c && tipo == "VP8L" && resta >= 5 && d[0] == 0x2F) {
      const std::uint32_t v = le32(d + 1);
      c = CabecalhoDaImagem{std::uint64_t(v & 0x3FFF) + 1, std::uint64_t((v >> 14) & 0x3FFF) + 1, 1};
    } else if (tipo == "ANMF") {
      ++quadros;
    }
    if (n > resta) break;
    i += 8 + std::size_t(n) + (n & 1);
  }
  if (c) c->quadros = std::max<std::uint64_t>(1, quadros);
  return c;
}

std::optional<CabecalhoDaImagem> cabecalhoGif(const std::vector<std::uint8_t>& b) {
  if (b.size() < 13 || (std::string_view(reinterpret_cast<const char*>(b.data()), 6) != "GIF87a" &&
                        std::string_view(reinterpret_cast<const char*>(b.data()), 6) != "GIF89a"))
    return std::nullopt;
  CabecalhoDaImagem c{std::uint64_t(b[6] | (b[7] << 8)), std::uint64_t(b[8] | (b[9] << 8)), 0};
  std::size_t i = 13;
  if (b[10] & 0x80) i += 3u * (1u << ((b[10] & 7) + 1));
  auto pularBlocos = [&] {
    while (i < b.size() && b[i] != 0) i += 1 + b[i];
    ++i;
  };
  while (i < b.size() && b[i] != 0x3B) {
    if (b[i] == 0x21) { // extension: label, then data blocks
      i += 2;
      pularBlocos();
    } else if (b[i] == 0x2C) { // one image
      ++c.quadros;
      if (i + 10 > b.size()) break;
      const std::uint8_t campos = b[i + 9];
      i += 10;
      if (campos & 0x80) i += 3u * (1u << ((campos & 7) + 1));
      ++i; // LZW minimum code size
      pularBlocos();
    } else {
      break;
    }
  }
  c.quadros = std::max<std::uint64_t>(1, c.quadros);
  return c;
}

std::optional<CabecalhoDaImagem> cabecalhoDaImagem(const std::vector<std::uint8_t>& b) {
  if (auto c = cabecalhoPng(b)) return c;
  if (auto c = cabecalhoJpeg(b)) return c;
  if (auto c = cabecalhoWebp(b)) return c;
  return cabecalhoGif(b);
}

void conferir(const std::function<bool()>& aindaValido) {
  if (aindaValido && !aindaValido()) throw VexoFalha("conta_alterada");
}

// At most `limite` + 1 bytes of the file, so a file that grew after its size
// was read is still refused without being read whole.
std::string lerAte(const std::string& caminho, std::int64_t limite) {
  std::FILE* f = std::fopen(caminho.c_str(), "rb");
  if (!f) throw std::runtime_error("leitura");
  std::string dados;
  char bloco[65536];
  while (std::int64_t(dados.size()) <= limite) {
    const std::size_t n = std::fread(bloco, 1, sizeof bloco, f);
    if (n == 0) break;
    dados.append(bloco, n);
  }
  const bool erro = std::ferror(f) != 0;
  std::fclose(f);
  if (erro) throw std::runtime_error("leitura");
  return dados;
}

} // namespace
} // namespace midia_do_relato

std::optional<std::string> mimeDaExtensao(const std::string& extensao) {
  using namespace midia_do_relato;
  for (const auto& t : kTiposDoRelato)
    if (t.extensao == extensao) return std::string(t.mime);
  return std::nullopt;
}

std::vector<std::uint8_t> fotoDoRelato(const std::vector<std::uint8_t>& bytes) {
  using namespace midia_do_relato;
  if (bytes.empty() || std::int64_t(bytes.size()) > limiteDaMidia) throw ErroDeFormatoDoVexo("anexo_invalido");
  auto c = cabecalhoDaImagem(bytes);
  if (!c || c->largura == 0 || c->altura == 0 || c->largura * c->altura > std::uint64_t(limiteDePixels) ||
      c->quadros > 1)
    throw ErroDeFormatoDoVexo("anexo_invalido");
  try {
    return imagem_compacta::compactarImagemEmBytes(bytes).bytes;
  } catch (const std::invalid_argument&) {
    throw ErroDeFormatoDoVexo("anexo_invalido");
  }
}

base::Tarefa<VideoDoRelato> videoDoRelato(std::string caminho) {
  using namespace midia_do_relato;
  // The work is named before the wait: a lambda with captures built inside
  // a co_await expression is destroyed twice by g++ 12.
  auto ler = [caminho = std::move(caminho)]() -> std::optional<std::string> {
    std::error_code e;
    const auto tamanho = fs::file_size(caminho, e);
    if (e || std::int64_t(tamanho) > limiteDaMidia) return std::nullopt;
    try {
      std::string dados = lerAte(caminho, limiteDaMidia);
      if (dados.empty() || std::int64_t(dados.size()) > limiteDaMidia) return std::nullopt;
      return dados;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  auto lido = co_await base::emTrabalhador(std::move(ler));
  if (!lido) throw VexoFalha("video_invalido");
  co_return VideoDoRelato{std::move(*lido), false};
}

base::Tarefa<VexoAnexo> prepararMidiaDoRelato(ArquivoDeEntrada arquivo, std::function<bool()> aindaValido) {
  using namespace midia_do_relato;
  conferir(aindaValido);
  std::int64_t tamanho = 0;
  if (arquivo.tamanho) {
    tamanho = *arquivo.tamanho;
  } else if (arquivo.bytes) {
    tamanho = std::int64_t(arquivo.bytes->size());
  } else if (!arquivo.caminho.empty()) {
    std::error_code e;
    const auto n = fs::file_size(arquivo.caminho, e);
    if (!e) tamanho = std::int64_t(n);
  }
  conferir(aindaValido);
  if (tamanho > limiteDoArquivo) throw VexoFalha("anexo_invalido");

  std::string nome;
  if (!arquivo.caminho.empty()) {
    const auto barra = arquivo.caminho.find_last_of('/');
    nome = barra == std::string::npos ? arquivo.caminho : arquivo.caminho.substr(barra + 1);
  } else {
    nome = "clipboard.png";
  }
  const auto ponto = nome.find_last_of('.');
  std::string extensao = ponto == std::string::npos ? std::string() : minusculas(nome.substr(ponto + 1));
  std::string mime = mimeDaExtensao(extensao).value_or(minusculas(arquivo.mime));
  if (!VexoAnexo::mimeAceito(mime)) throw VexoFalha("tipo_anexo_invalido");
  if (!mimeDaExtensao(extensao)) extensao = extensaoDoMime(mime);

  if (mime.starts_with("video/")) {
    std::error_code e;
    if (arquivo.caminho.empty() || !fs::is_regular_file(arquivo.caminho, e)) throw VexoFalha("video_invalido");
    conferir(aindaValido);
    auto leitura = videoDoRelato(arquivo.caminho);
    auto video = co_await std::move(leitura);
    conferir(aindaValido);
    if (video.transcodificado) co_return VexoAnexo("video.mp4", "video/mp4", std::move(video.bytes));
    co_return VexoAnexo("video." + extensao, mime, std::move(video.bytes));
  }

  std::vector<std::uint8_t> bytes;
  if (arquivo.bytes) {
    bytes = std::move(*arquivo.bytes);
  } else {
    auto ler = [caminho = arquivo.caminho]() -> std::optional<std::vector<std::uint8_t>> {
      try {
        std::string d = lerAte(caminho, limiteDoArquivo);
        return std::vector<std::uint8_t>(d.begin(), d.end());
      } catch (const std::exception&) {
        return std::nullopt;
      }
    };
    auto lidos = co_await base::emTrabalhador(std::move(ler));
    if (!lidos) throw ErroDeFormatoDoVexo("anexo_invalido");
    bytes = std::move(*lidos);
  }
  conferir(aindaValido);
  if (std::int64_t(bytes.size()) > limiteDoArquivo) throw VexoFalha("anexo_invalido");
  auto compactar = [b = std::move(bytes)]() mutable {
    auto r = fotoDoRelato(b);
    std::vector<std::uint8_t>().swap(b); // the photo is freed on the worker too
    return r;
  };
  auto jpeg = co_await base::emTrabalhador(std::move(compactar));
  conferir(aindaValido);
  co_return VexoAnexo("foto.jpg", "image/jpeg", std::string(jpeg.begin(), jpeg.end()));
}

base::Tarefa<std::vector<VexoAnexo>> converterAnexosDoRelato(std::vector<ArquivoDeEntrada> arquivos,
                                                              std::function<bool()> valido) {
  if (arquivos.size() > VexoAnexo::kMaximoDeAnexos) throw VexoFalha("anexo_invalido");
  std::vector<VexoAnexo> convertidos;
  for (auto& arquivo : arquivos) {
    if (valido && !valido()) throw VexoFalha("conta_alterada");
    auto preparo = prepararMidiaDoRelato(std::move(arquivo), valido);
    VexoAnexo anexo = co_await std::move(preparo);
    if (valido && !valido()) throw VexoFalha("conta_alterada");
    if (!VexoAnexo::cabe(convertidos, anexo)) throw VexoFalha("anexo_invalido");
    convertidos.push_back(std::move(anexo));
  }
  co_return convertidos;
}

} // namespace zerezi
