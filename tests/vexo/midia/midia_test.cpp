#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"
#include "vexo/midia_do_relato.hpp"
#include "vexo/nucleo/modelos.hpp"

namespace fs = std::filesystem;
using namespace zerezi;

namespace teste_midia {

// The system's python, where python3-pil is installed.
constexpr const char* kPython = "/usr/bin/python3";

struct Saida {
  int status = -1;
  std::string out, err;
};

Saida python(const std::string& script, const std::vector<std::string>& args = {}) {
  std::vector<const char*> argv{kPython, "-c", script.c_str()};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  Saida s;
  GError* erro = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                    &s.status, &erro)) {
    s.err = erro->message;
    g_error_free(erro);
    return s;
  }
  s.out = out ? out : "";
  s.err = err ? err : "";
  g_free(out);
  g_free(err);
  return s;
}

bool temPil() { return python("import PIL").status == 0; }

// Bytes read by this process so far (every thread, also the workers').
long long bytesLidos() {
  std::ifstream in("/proc/self/io");
  std::string chave;
  long long v = 0;
  while (in >> chave >> v)
    if (chave == "rchar:") return v;
  return -1;
}

class MidiaDoRelato : public ::testing::Test {
protected:
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "vexo-midia-XXXXXX").string();
    ASSERT_NE(g_mkdtemp(modelo.data()), nullptr);
    pasta = modelo;
  }
  void TearDown() override { fs::remove_all(pasta); }

  std::string caminho(const std::string& nome) const { return pasta + "/" + nome; }

  std::string arquivoDe(const std::string& nome, std::size_t tamanho, const std::string& inicio = {}) const {
    std::string bytes = inicio;
    bytes.resize(tamanho, '\x5a');
    teste::escreverArquivo(caminho(nome), bytes);
    return caminho(nome);
  }

  static ArquivoDeEntrada doDisco(const std::string& c) {
    ArquivoDeEntrada a;
    a.caminho = c;
    a.nome = fs::path(c).filename().string();
    return a;
  }

  std::string pasta;
};

// The failure a preparation ends with: a VexoFalha's code, "formato:" and
// the code of a format error (shown as the generic failure), or "".
std::string falhaDe(ArquivoDeEntrada a, std::function<bool()> valido = {}) {
  try {
    base::rodar(prepararMidiaDoRelato(std::move(a), std::move(valido)));
    return "";
  } catch (const VexoFalha& f) {
    return f.codigo();
  } catch (const ErroDeFormatoDoVexo& e) {
    return std::string("formato:") + e.what();
  }
}

} // namespace teste_midia

using namespace teste_midia;

TEST_F(MidiaDoRelato, UmaFotoComExifSaiJpegSemMetadadosDeitadaComoSeVeAteMil920) {
  if (!temPil()) GTEST_SKIP() << "python3-pil ausente";
  // 3000 x 2000 stored, turned a quarter by its EXIF orientation (6), with a
  // camera name that must not leave the computer.
  const std::string origem = caminho("IMG_0001.JPG");
  auto feito = python(R"(
import sys
from PIL import Image
im = Image.new("RGB", (3000, 2000), (200, 30, 30))
exif = Image.Exif()
exif[0x0112] = 6
exif[0x010f] = "CameraSecreta"
im.save(sys.argv[1], "JPEG", exif=exif.tobytes(), quality=95)
)",
                      {origem});
  ASSERT_EQ(feito.status, 0) << feito.err;

  VexoAnexo anexo = base::rodar(prepararMidiaDoRelato(doDisco(origem)));
  EXPECT_EQ(anexo.nome(), "foto.jpg");
  EXPECT_EQ(anexo.mime(), "image/jpeg");
  EXPECT_EQ(anexo.bytes().find("CameraSecreta"), std::string::npos);
  const std::string saida = caminho("saida.jpg");
  teste::escreverArquivo(saida, anexo.bytes());

  auto lido = python(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.format, im.size[0], im.size[1], len(im.getexif()), "exif" in im.info)
)",
                     {saida});
  ASSERT_EQ(lido.status, 0) << lido.err;
  // Standing up as seen (orientation applied), longer side 1920, no EXIF.
  EXPECT_EQ(lido.out, "JPEG 1280 1920 0 False\n");
}

TEST_F(MidiaDoRelato, UmaImagemColadaSemCaminhoViraFotoJpg) {
  if (!temPil()) GTEST_SKIP() << "python3-pil ausente";
  const std::string png = caminho("colada.png");
  ASSERT_EQ(python("import sys\nfrom PIL import Image\nImage.new('RGBA', (640, 480), (0, 0, 255, 128)).save(sys.argv[1])",
                   {png})
                .status,
            0);
  const std::string bytes = teste::lerArquivo(png);
  ArquivoDeEntrada colada;
  colada.nome = "clipboard.png";
  colada.mime = "image/png";
  colada.bytes = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  VexoAnexo anexo = base::rodar(prepararMidiaDoRelato(std::move(colada)));
  EXPECT_EQ(anexo.nome(), "foto.jpg");
  EXPECT_EQ(anexo.mime(), "image/jpeg");
  EXPECT_EQ(static_cast<unsigned char>(anexo.bytes()[0]), 0xFF);
}

TEST_F(MidiaDoRelato, FotosQueODecodificadorNaoRecebe) {
  if (!temPil()) GTEST_SKIP() << "python3-pil ausente";
  struct Caso {
    const char* nome;
    const char* script; // writes sys.argv[1]
  };
  const Caso casos[] = {
      // Two frames, an animated PNG.
      {"animada.png", "import sys\nfrom PIL import Image\na = Image.new('RGB', (64, 64), 'red')\n"
                      "a.save(sys.argv[1], save_all=True, append_images=[Image.new('RGB', (64, 64), 'blue')])"},
      // A GIF of two frames under a PNG name.
      {"gif.png", "import sys\nfrom PIL import Image\na = Image.new('P', (64, 64), 1)\n"
                  "a.save(sys.argv[1], 'GIF', save_all=True, append_images=[Image.new('P', (64, 64), 2)])"},
      // 48 million pixels in a few kilobytes: refused from its header.
      {"enorme.png", "import sys\nfrom PIL import Image\nImage.new('1', (8000, 6000)).save(sys.argv[1], optimize=True)"},
      // Not a picture at all.
      {"texto.webp", "import sys\nopen(sys.argv[1], 'w').write('isto nao e uma imagem')"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ASSERT_EQ(python(c.script, {caminho(c.nome)}).status, 0);
    EXPECT_EQ(falhaDe(doDisco(caminho(c.nome))), "formato:anexo_invalido");
  }
}

TEST_F(MidiaDoRelato, TamanhosETiposDeArquivo) {
  const std::size_t MiB = 1 << 20;
  struct Caso {
    const char* nome;
    std::size_t tamanho;
    std::string esperado; // the failure, or "nome mime" of the attachment
  };
  const Caso casos[] = {
      {"grande.png", 9 * MiB, "formato:anexo_invalido"}, // over 8 MiB: never decoded
      {"grande.mp4", 9 * MiB, "video_invalido"},
      {"cheio.mp4", 8 * MiB, "video.mp4 video/mp4"},
      {"Clipe.MOV", 1000, "video.mov video/quicktime"},
      {"clipe.webm", 1000, "video.webm video/webm"},
      {"notas.txt", 1000, "tipo_anexo_invalido"},
      {"sem_extensao", 1000, "tipo_anexo_invalido"},
      {"vazio.mp4", 0, "video_invalido"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string p = arquivoDe(c.nome, c.tamanho, std::string("\x89PNG\r\n\x1a\n", 8));
    try {
      VexoAnexo a = base::rodar(prepararMidiaDoRelato(doDisco(p)));
      EXPECT_EQ(a.nome() + " " + a.mime(), c.esperado);
      // A video goes as it is.
      EXPECT_EQ(a.bytes(), teste::lerArquivo(p));
    } catch (const VexoFalha& f) {
      EXPECT_EQ(f.codigo(), c.esperado);
    } catch (const ErroDeFormatoDoVexo& e) {
      EXPECT_EQ(std::string("formato:") + e.what(), c.esperado);
    }
  }
}

TEST_F(MidiaDoRelato, UmVideoQueSumiuAntesDeSerLido) {
  EXPECT_EQ(falhaDe(doDisco(caminho("sumiu.mp4"))), "video_invalido");
}

TEST_F(MidiaDoRelato, UmArquivoDe70MbERecusadoSemSerLido) {
  for (const char* nome : {"enorme.jpg", "enorme.mp4", "enorme.txt"}) {
    SCOPED_TRACE(nome);
    const std::string p = caminho(nome);
    {
      std::FILE* f = std::fopen(p.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(ftruncate(fileno(f), 70'000'000), 0); // sparse: costs no disk
      std::fclose(f);
    }
    const long long antes = bytesLidos();
    ASSERT_GE(antes, 0);
    EXPECT_EQ(falhaDe(doDisco(p)), "anexo_invalido");
    EXPECT_LT(bytesLidos() - antes, 1 << 20) << "the file was read";
  }
}

TEST_F(MidiaDoRelato, UmaContaQueMudaNoCaminhoNaoDeixaNadaEntrar) {
  if (!temPil()) GTEST_SKIP() << "python3-pil ausente";
  const std::string foto = caminho("foto.png");
  ASSERT_EQ(python("import sys\nfrom PIL import Image\nImage.new('RGB', (300, 200), 'green').save(sys.argv[1])", {foto})
                .status,
            0);
  const std::string video = arquivoDe("clipe.mp4", 5000);
  // The account changes after the n-th check: every check on the way counts.
  for (const std::string& p : {foto, video}) {
    int checagens = 0;
    for (;;) {
      int vistas = 0;
      auto valido = [&vistas, limite = checagens] { return vistas++ < limite; };
      const std::string r = falhaDe(doDisco(p), valido);
      if (r.empty()) break;
      SCOPED_TRACE(p + " after " + std::to_string(checagens));
      EXPECT_EQ(r, "conta_alterada");
      ++checagens;
      ASSERT_LT(checagens, 20);
    }
    EXPECT_GE(checagens, 4) << p << ": a check after each wait";
  }
}

TEST_F(MidiaDoRelato, ColarOuSoltarRespeitaOsLimitesDoRelato) {
  const std::size_t MiB = 1 << 20;
  auto videos = [&](std::vector<std::size_t> tamanhos) {
    std::vector<ArquivoDeEntrada> v;
    for (std::size_t i = 0; i < tamanhos.size(); ++i)
      v.push_back(doDisco(arquivoDe("v" + std::to_string(i) + ".mp4", tamanhos[i])));
    return v;
  };
  auto falha = [](std::vector<ArquivoDeEntrada> v, std::function<bool()> valido = {}) -> std::string {
    try {
      return "ok " + std::to_string(base::rodar(converterAnexosDoRelato(std::move(v), std::move(valido))).size());
    } catch (const VexoFalha& f) {
      return f.codigo();
    }
  };
  EXPECT_EQ(falha(videos({1000, 1000, 1000, 1000})), "ok 4");
  EXPECT_EQ(falha(videos({1000, 1000, 1000, 1000, 1000})), "anexo_invalido");
  EXPECT_EQ(falha(videos({6 * MiB, 6 * MiB})), "ok 2"); // exactly 12 MiB
  EXPECT_EQ(falha(videos({6 * MiB, 6 * MiB, 1})), "anexo_invalido");
  EXPECT_EQ(falha(videos({1000, 9 * MiB})), "video_invalido");
  EXPECT_EQ(falha(videos({1000, 1000}), [] { return false; }), "conta_alterada");
}
