// The PDF reader against real files: made by LibreOffice, rewritten by qpdf
// (object streams, uncompressed, encrypted), a scanned-looking page, and the
// words poppler's pdftotext reads from the same files. Small files written
// here show the text operators, the maps and the inflation caps.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <glib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/documentos/leitura_em_bytes.hpp"
#include "core/documentos/pdf_texto.hpp"
#include "tests/comum/arquivos.hpp"

namespace pdf_texto_teste {

namespace fs = std::filesystem;
using zerezi::PdfTexto;

// A command's standard output; fails the test when it does not exit 0.
std::string rodar(const std::vector<std::string>& argv) {
  std::vector<char*> a;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  gchar* saida = nullptr;
  gchar* erros = nullptr;
  gint status = 0;
  GError* erro = nullptr;
  const bool ok = g_spawn_sync(nullptr, a.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &saida, &erros,
                               &status, &erro);
  std::string r = saida ? saida : "";
  const std::string e = erros ? erros : (erro ? erro->message : "");
  g_free(saida);
  g_free(erros);
  g_clear_error(&erro);
  EXPECT_TRUE(ok && g_spawn_check_wait_status(status, nullptr)) << argv[0] << ": " << e;
  return r;
}

std::map<std::string, int> palavras(const std::string& texto) {
  std::map<std::string, int> m;
  std::istringstream in(texto);
  for (std::string p; in >> p;) ++m[p];
  return m;
}

std::string motivoOuTexto(const zerezi::ResultadoPdf& r) { return r.erro ? "!" + *r.erro : r.texto; }
std::string motivoOuTexto(const zerezi::LeituraDoc& r) { return r.erro ? "!" + *r.erro : r.texto; }

// Files made once for the suite: LibreOffice's PDF of a report with
// headings, a table, bold and typographic punctuation, and its variants.
class PdfDeVerdade : public ::testing::Test {
protected:
  static inline std::string pasta;

  static void SetUpTestSuite() {
    char* p = g_dir_make_tmp("pdf-texto-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    std::string html = "<html><body><h1>Relatório anual</h1>";
    const char* termos[] = {"alfa", "ação", "coração", "número", "análise", "página", "Zürich", "naïve"};
    for (int i = 0; i < 120; ++i) {
      if (i % 9 == 0) html += "<h2>Seção " + std::to_string(i) + "</h2>";
      if (i % 20 == 0)
        html += "<table border=1><tr><td>célula um</td><td>3,5</td></tr><tr><td>€ 12</td><td>x</td></tr></table>";
      html += "<p>";
      for (int k = 0; k < 15; ++k) html += std::string(termos[(i * 7 + k * 3) % 8]) + " ";
      html += "<b>negrito " + std::to_string(i) + "</b> “aspas” — fim…</p>";
    }
    html += "</body></html>";
    teste::escreverArquivo(pasta + "/relatorio.html", html);
    teste::escreverArquivo(pasta + "/foto.png", pngDeRuido());
    for (const char* f : {"relatorio.html", "foto.png"})
      rodar({"soffice", "-env:UserInstallation=file://" + pasta + "/perfil", "--headless", "--convert-to", "pdf",
             "--outdir", pasta, pasta + "/" + f});
    const std::string r = pasta + "/relatorio.pdf";
    rodar({"qpdf", "--object-streams=generate", r, pasta + "/objstm.pdf"});
    rodar({"qpdf", "--qdf", "--object-streams=disable", r, pasta + "/qdf.pdf"});
    rodar({"qpdf", "--encrypt", "", "dono", "256", "--", r, pasta + "/cifrado.pdf"});
  }
  static void TearDownTestSuite() { fs::remove_all(pasta); }

  // A photograph-like page: noise, so that nothing in it reads as text.
  static std::string pngDeRuido() {
    const int w = 160, h = 90;
    std::string cru;
    guint32 s = 7;
    for (int y = 0; y < h; ++y) {
      cru += '\0';
      for (int x = 0; x < w * 3; ++x) cru += static_cast<char>((s = s * 1103515245 + 12345) >> 24);
    }
    auto bloco = [](const std::string& tipo, const std::string& dados) {
      auto be = [](guint32 v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
      };
      const std::string corpo = tipo + dados;
      guint32 crc = 0xFFFFFFFF;
      for (unsigned char c : corpo) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
      }
      return be(static_cast<guint32>(dados.size())) + corpo + be(~crc);
    };
    std::string ihdr = {0, 0, 0, static_cast<char>(w), 0, 0, 0, static_cast<char>(h), 8, 2, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + bloco("IHDR", ihdr) + bloco("IDAT", zlibDe(cru)) + bloco("IEND", "");
  }

public:
  static std::string comprimir(const std::string& dados, GZlibCompressorFormat formato) {
    GZlibCompressor* z = g_zlib_compressor_new(formato, 6);
    GOutputStream* m = g_memory_output_stream_new_resizable();
    GOutputStream* c = g_converter_output_stream_new(m, G_CONVERTER(z));
    g_output_stream_write_all(c, dados.data(), dados.size(), nullptr, nullptr, nullptr);
    g_output_stream_close(c, nullptr, nullptr);
    std::string r(static_cast<const char*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(m))),
                  g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(m)));
    g_object_unref(c);
    g_object_unref(m);
    g_object_unref(z);
    return r;
  }
  static std::string zlibDe(const std::string& dados) { return comprimir(dados, G_ZLIB_COMPRESSOR_FORMAT_ZLIB); }
};

TEST_F(PdfDeVerdade, ReadsTheSameWordsAsPdftotextInEveryLayout) {
  for (const char* nome : {"relatorio.pdf", "objstm.pdf", "qdf.pdf"}) {
    const std::string caminho = pasta + "/" + nome;
    const auto r = PdfTexto::extrair(teste::lerArquivo(caminho));
    ASSERT_TRUE(r.ok()) << nome << ": " << r.erro.value_or("");
    EXPECT_EQ(palavras(r.texto), palavras(rodar({"pdftotext", "-enc", "UTF-8", caminho, "-"}))) << nome;
    EXPECT_NE(r.texto.find("“aspas” — fim…"), std::string::npos) << nome;
  }
}

TEST_F(PdfDeVerdade, EncryptedAndScannedFilesGiveTheirReasons) {
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(teste::lerArquivo(pasta + "/cifrado.pdf"))), "!protegido por senha");
  EXPECT_EQ(rodar({"pdftotext", pasta + "/foto.pdf", "-"}).find_first_not_of(" \n\f"), std::string::npos);
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(teste::lerArquivo(pasta + "/foto.pdf"))),
            "!este PDF não tem texto — parece digitalizado (imagem)");
}

// A PDF of the given objects, each "<dictionary>" with an optional stream.
struct Objeto {
  int numero;
  std::string dicionario;
  std::optional<std::string> fluxo;
};

std::string pdfDe(const std::vector<Objeto>& objetos, const std::string& cauda = "") {
  std::string r = "%PDF-1.4\n";
  for (const auto& o : objetos) {
    r += std::to_string(o.numero) + " 0 obj\n" + o.dicionario;
    if (o.fluxo) r += "\nstream\n" + *o.fluxo + "\nendstream";
    r += "\nendobj\n";
  }
  return r + cauda + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

std::string pdfDoConteudo(const std::string& conteudo) { return pdfDe({{1, "<< >>", conteudo}}); }

TEST(PdfTexto, TextOperatorsBecomeWordsSpacesAndLines) {
  struct {
    const char* conteudo;
    const char* esperado;
  } casos[] = {
      {"BT /F1 12 Tf 72 712 Td (Hello) Tj 0 -14 Td (World) Tj ET", "Hello\nWorld"},
      {"BT [(Hel) -50 (lo) -250 (World)] TJ ET", "Hello World"},
      // advance 6 against 30, then 18 against 19: 0.22 x 12 decides
      {"BT /F1 12 Tf (a) Tj 30 0 Td (b) Tj ET", "a b"},
      {"BT /F1 12 Tf (abc) Tj 19 0 Td (d) Tj ET", "abcd"},
      {"BT 1 0 0 1 72 700 Tm (A) Tj 1 0 0 1 72 680 Tm (B) Tj ET", "A\nB"},
      {"BT 1 0 0 1 72 700 Tm (A) Tj 1 0 0 1 100 700 Tm (B) Tj ET", "A B"},
      {"/P <</MCID 0>> BDC BT (x) Tj ET EMC", "x"},
      {"BT (a\\(b\\)c) Tj ET", "a(b)c"},
      {"BT (a(b)c) Tj ET", "a(b)c"},
      {"BT (\\101\\102) Tj ET", "AB"},
      {"BT (jun\\\nto) Tj ET", "junto"},
      {"BT <48656C6C6F> Tj ET", "Hello"},
      {"BT <48656C6C6F7> Tj ET", "Hellop"},
      {"BT (\\223ok\\224 \\200 \\351) Tj ET", "“ok” € é"},
      {"BT (a) Tj T* (b) ' ET", "a\nb"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(pdfDoConteudo(c.conteudo))), c.esperado) << c.conteudo;
}

// A page whose /F1 is object 5 with the given dictionary, its ToUnicode
// (when any) object 6, and the content in object 3.
std::string pdfComFonte(const std::string& fonte, const std::optional<std::string>& cmap, const std::string& conteudo) {
  std::vector<Objeto> o = {{2, "<< /Type /Page /Resources << /Font << /F1 5 0 R >> >> /Contents 3 0 R >>", {}},
                           {3, "<< >>", conteudo},
                           {5, fonte, {}}};
  if (cmap) o.push_back({6, "<< >>", *cmap});
  return pdfDe(o);
}

std::string cmapDe(const std::string& corpo) {
  return "/CIDInit /ProcSet findresource begin\nbegincmap\n" + corpo + "\nendcmap\nend";
}

TEST(PdfTexto, ToUnicodeMapsDecideTheCharacters) {
  const std::string fonte = "<< /Type /Font /Subtype /TrueType /ToUnicode 6 0 R >>";
  const std::string espaco4 = "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
  struct {
    std::string cmap, conteudo;
    const char* esperado;
  } casos[] = {
      {espaco4 + "1 beginbfrange <0003> <0005> <0041> endbfrange 1 beginbfchar <0010> <00660069> endbfchar",
       "BT /F1 12 Tf <0003000400050010> Tj ET", "ABCfi"},
      // two bytes a code by the code space alone: (AA) is one code, unmapped
      {espaco4 + "1 beginbfchar <0041> <005A> endbfchar", "BT /F1 12 Tf (AA) Tj ET", "\xE4\x85\x81"},
      {"1 beginbfchar <41> <005A> endbfchar", "BT /F1 12 Tf (AA) Tj ET", "ZZ"},
      // the array form maps 5, 6 and 7 only; 8 shows nothing
      {espaco4 + "1 beginbfrange <0005> <0007> [<0041> <0042> <0043>] endbfrange",
       "BT /F1 12 Tf <0005000600070008> Tj ET", "ABC"},
      {"1 beginbfrange <20> <22> <D83DDE00> endbfrange", "BT /F1 12 Tf ( !) Tj ET", "😀😁"},
      // a code no string can carry still makes the map two bytes a code
      {"1 beginbfchar <010000> <0041> endbfchar", "BT /F1 12 Tf (AB) Tj ET", "\xE4\x85\x82"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(pdfComFonte(fonte, cmapDe(c.cmap), c.conteudo))), c.esperado)
        << c.cmap;
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(
                pdfComFonte(fonte, cmapDe("1 beginbfrange <41> <5A> <E000> endbfrange"),
                            "BT /F1 12 Tf (ABCDEFGHIJ) Tj ET"))),
            "!o texto saiu embaralhado");
}

TEST(PdfTexto, FontsWithoutMapsGiveTheirReason) {
  const char* conteudo = "BT /F1 12 Tf <00410042> Tj ET";
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(
                pdfComFonte("<< /Type /Font /Subtype /Type0 /BaseFont /Foo >>", std::nullopt, conteudo))),
            "!as letras deste PDF não trazem mapa de caracteres");
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(pdfComFonte(
                "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Foo >>", std::nullopt, "BT /F1 12 Tf ( ) Tj ET"))),
            "!as letras deste PDF não trazem mapa de caracteres");
  // A plain font without a map shows its codes as Latin-1.
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(
                pdfComFonte("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", std::nullopt,
                            "BT /F1 12 Tf (caf\\351) Tj ET"))),
            "café");
}

TEST(PdfTexto, DirectObjectsWinOverObjectStreamsAndLaterOverEarlier) {
  const std::string cmap = cmapDe("1 beginbfchar <41> <005A> endbfchar");
  const std::string semMapa = "<< /Type /Font /Subtype /Type0 >>";
  const std::string comMapa = "<< /Type /Font /Subtype /TrueType /ToUnicode 6 0 R >>";
  const std::string pagina = "<< /Resources << /Font << /F1 5 0 R >> >> >>";
  const std::string conteudo = "BT /F1 12 Tf (A) Tj ET";
  const std::string cabeca = "5 0 ";
  const std::string objstm = "<< /Type /ObjStm /N 1 /First " + std::to_string(cabeca.size()) + " >>";
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(
                pdfDe({{2, pagina, {}}, {3, "<< >>", conteudo}, {5, comMapa, {}}, {6, "<< >>", cmap},
                       {9, objstm, cabeca + semMapa}}))),
            "Z");
  // Only in the object stream, the font is found there.
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(pdfDe(
                {{2, pagina, {}}, {3, "<< >>", conteudo}, {6, "<< >>", cmap}, {9, objstm, cabeca + comMapa}}))),
            "Z");
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(pdfDe(
                {{2, pagina, {}}, {3, "<< >>", conteudo}, {5, semMapa, {}}, {6, "<< >>", cmap}, {5, comMapa, {}}}))),
            "Z");
}

TEST(PdfTexto, FlateStreamsWithAndWithoutTheZlibWrapper) {
  const std::string conteudo = "BT (Comprimido) Tj ET";
  for (auto formato : {G_ZLIB_COMPRESSOR_FORMAT_ZLIB, G_ZLIB_COMPRESSOR_FORMAT_RAW}) {
    const std::string dados = PdfDeVerdade::comprimir(conteudo, formato);
    EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(pdfDe({{1, "<< /Filter /FlateDecode >>", dados}}))), "Comprimido");
  }
  // Not inflatable, or another filter: no data, so no text.
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(pdfDe({{1, "<< /Filter /FlateDecode >>", std::string("BT (x) Tj ET")}}))),
            "!este PDF não tem texto — parece digitalizado (imagem)");
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(pdfDe({{1, "<< /Filter /LZWDecode >>", std::string("BT (x) Tj ET")}}))),
            "!este PDF não tem texto — parece digitalizado (imagem)");
}

TEST(PdfTexto, ReasonsForWhatIsNotAReadablePdf) {
  const std::string longe = "%" + std::string(4000, 'x') + "\n";
  struct {
    std::string bytes;
    const char* esperado;
  } casos[] = {
      {"%PDF", "!arquivo vazio"},
      {"Olá, isto é texto", "!não parece um PDF"},
      {"%PDF-1.7\nnada aqui\n%%EOF", "!não consegui abrir o miolo do arquivo"},
      {pdfDoConteudo("BT (x) Tj ET") + "trailer << /Encrypt 9 0 R >>", "!protegido por senha"},
      // an /Encrypt far from the end is not the trailer's
      {pdfDe({{1, "<< /Encrypt 9 0 R >>", {}}, {2, "<< >>", std::string("BT (x) Tj ET")}}, longe), "x"},
  };
  for (const auto& c : casos) EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(c.bytes)), c.esperado) << c.bytes.substr(0, 40);
  EXPECT_THROW(PdfTexto::extrair("%PDF-1.4\n99999999999999999999 0 obj << >> endobj"), std::exception);
}

// Raw deflate, fixed Huffman codes: a zero, then `copias` matches of 258
// bytes at distance 1, 13 bits each — about 1:1270.
std::string zerosInflaveis(std::uint64_t copias) {
  std::string r;
  std::uint32_t acumulado = 0;
  int bits = 0;
  auto por = [&](std::uint32_t valor, int n) {
    acumulado |= valor << bits;
    bits += n;
    while (bits >= 8) {
      r += static_cast<char>(acumulado & 0xFF);
      acumulado >>= 8;
      bits -= 8;
    }
  };
  // Huffman codes go most significant bit first.
  auto codigo = [&](std::uint32_t c, int n) {
    for (int i = n - 1; i >= 0; --i) por((c >> i) & 1, 1);
  };
  por(1, 1); // last block
  por(1, 2); // fixed codes
  codigo(0x30, 8); // literal 0
  for (std::uint64_t i = 0; i < copias; ++i) {
    codigo(0xC5, 8); // length 258
    codigo(0, 5);    // distance 1
  }
  codigo(0, 7); // end of block
  if (bits) por(0, 8 - bits);
  return r;
}

long picoDeMemoriaKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST(PdfTexto, InflationIsCappedAndReadAsDamage) {
  // Inflates as a stream of its own, and keeps its text.
  const std::string pequeno = zerosInflaveis(1000);
  EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(pdfDe({{1, "<< /Filter /FlateDecode >>", pequeno},
                                                   {2, "<< >>", std::string("BT (ainda lido) Tj ET")}}))),
            "ainda lido");

  const long antes = picoDeMemoriaKb();
  // 2 GiB from 13 MB: one stream past its cap.
  const std::string bomba = pdfDe({{1, "<< /Filter /FlateDecode >>", zerosInflaveis((2ull << 30) / 258)},
                                   {2, "<< >>", std::string("BT (x) Tj ET")}});
  ASSERT_LT(bomba.size(), 20u << 20);
  EXPECT_THROW(PdfTexto::extrair(bomba), zerezi::ErroDeTetoDoPdf);
  EXPECT_EQ(motivoOuTexto(zerezi::documentos::lerBytes(bomba, "bomba.pdf")), "!o arquivo parece danificado");

  // Many streams each under the cap, together past the file's.
  const std::string fatia = zerosInflaveis((PdfTexto::kTetoPorFluxo - (1u << 20)) / 258);
  std::vector<Objeto> muitos;
  for (int i = 1; i <= static_cast<int>(PdfTexto::kTetoPorArquivo / PdfTexto::kTetoPorFluxo) + 1; ++i)
    muitos.push_back({i, "<< /Filter /FlateDecode >>", fatia});
  EXPECT_EQ(motivoOuTexto(zerezi::documentos::lerBytes(pdfDe(muitos), "muitos.pdf")), "!o arquivo parece danificado");
  // Nothing near the gigabytes came into memory.
  EXPECT_LT(picoDeMemoriaKb() - antes, 600L * 1024);
}

// Resident memory in kB, from /proc/self/status: "VmRSS" now, "VmHWM" the
// peak since the last reset.
long memoriaKb(const std::string& campo) {
  std::ifstream in("/proc/self/status");
  for (std::string linha; std::getline(in, linha);)
    if (linha.rfind(campo + ":", 0) == 0) return std::stol(linha.substr(campo.size() + 1));
  return -1;
}

std::string repetido(const std::string& peca, std::size_t vezes) {
  std::string r;
  r.reserve(peca.size() * vezes);
  for (std::size_t i = 0; i < vezes; ++i) r += peca;
  return r;
}

// Objects written as they come, "endobj" or not.
std::string cru(const std::string& corpo) { return "%PDF-1.4\n" + corpo + "\n%%EOF\n"; }

std::string muitosCabecalhosSemFim(std::size_t tamanho) {
  std::string r = "%PDF-1.4\n";
  for (int i = 1; r.size() < tamanho; ++i) r += std::to_string(i) + " 0 obj\n<< /A 1 >>\n";
  return r;
}

const std::string kConteudo = "BT /F1 12 Tf 72 712 Td (Texto lido) Tj ET";

// A font /F1 (object 1) whose ToUnicode is object 2, and the content in object 4.
std::string comMapa(const std::string& dicionario, const std::string& cmap, const std::string& conteudo) {
  return pdfDe({{1, "<< /Type /Font /Subtype /Type0 /ToUnicode 2 0 R >>", {}},
                {2, dicionario, cmap},
                {3, "<< /Resources << /Font << /F1 1 0 R >> >> >>", {}},
                {4, "<< >>", conteudo}});
}

// Shapes a few hundred KB long that made the reader copy the rest of the file
// per object, scan a dictionary per reference to it, or expand a range per
// repetition: each now reads in about its size of memory, and promptly.
TEST(PdfTexto, HostileShapesReadWithinASmallMultipleOfTheirSize) {
  const std::string semTexto = "!este PDF não tem texto — parece digitalizado (imagem)";
  const std::string teto = "#teto";
  const std::string faixaToda = "1 beginbfrange <0000> <FFFF> <0041> endbfrange";
  std::string objstmCabeca;
  for (int i = 0; i < 20000; ++i) objstmCabeca += std::to_string(10 + i) + " 0 a b ";
  std::string paginaDeFontes = "<< /Resources << /Font << ";
  for (int i = 0; i < 8000; ++i) paginaDeFontes += "/F" + std::to_string(i) + " " + std::to_string(10 + 4 * i) + " 0 R ";
  paginaDeFontes += ">> >> >>";
  std::vector<Objeto> cmapsInteiros;
  for (int i = 0; i < 2000; ++i) {
    cmapsInteiros.push_back({10 + i, "<< /Type /Font /ToUnicode " + std::to_string(5000 + i) + " 0 R >>", {}});
    cmapsInteiros.push_back({5000 + i, "<< >>", faixaToda});
  }
  cmapsInteiros.push_back({3, "<< >>", kConteudo});
  std::vector<Objeto> mesmoMapa = {{2, "<< >>", std::string(200000, 'x')}};
  for (int i = 0; i < 20000; ++i) mesmoMapa.push_back({10 + i, "<< /ToUnicode 2 0 R >>", {}});
  mesmoMapa.push_back({4, "<< >>", kConteudo});
  const std::string nomeLongo = "/F" + std::string(50000, 'a');

  struct {
    const char* forma;
    std::function<std::string()> bytes;
    std::string esperado;
  } casos[] = {
      {"170 KB of object headers without ends", [] { return muitosCabecalhosSemFim(170000); }, semTexto},
      {"350 KB of them", [] { return muitosCabecalhosSemFim(350000); }, semTexto},
      {"700 KB of them", [] { return muitosCabecalhosSemFim(700000); }, semTexto},
      {"stream headers by the thousand before one endstream",
       [] { return cru(repetido("7 0 obj << >> stream\n", 40000) + kConteudo + "\nendstream"); }, "Texto lido"},
      {"Lengths that lie, and a stream that never ends",
       [] {
         return pdfDe({{1, "<< /Length 999999999999 >>", kConteudo}, {2, "<< /Length -7 >>", kConteudo}}) +
                "3 0 obj\n<< /Length 5 >>\nstream\n" + repetido(kConteudo, 20000);
       },
       "Texto lido\n\nTexto lido"},
      {"dictionaries nested 200,000 deep",
       [] { return cru("1 0 obj\n" + repetido("<< /A ", 200000) + repetido(">>", 200000) + "\nendobj\n") +
                   pdfDoConteudo(kConteudo); },
       "Texto lido"},
      {"an object stream whose offsets make every object span it",
       [&] {
         const std::string dados = objstmCabeca + repetido("<< /Type /Font /Differences /X 1 0 R >> ", 5000);
         return pdfDe({{1,
                        "<< /Type /ObjStm /N 20000 /First " + std::to_string(objstmCabeca.size()) +
                            " /Filter /FlateDecode >>",
                        PdfDeVerdade::zlibDe(dados)},
                       {2, paginaDeFontes, {}},
                       {3, "<< >>", kConteudo}});
       },
       "Texto lido"},
      {"a font dictionary of 250 KB named 20,000 times",
       [] {
         return pdfDe({{2, "<< /Type /Font " + repetido("/X 1 ", 50000) + ">>", {}},
                       {3, "<< /Resources << /Font << " + repetido("/F1 2 0 R ", 20000) + ">> >> >>", {}},
                       {4, "<< >>", kConteudo}});
       },
       "Texto lido"},
      {"one 200 KB stream named as the map of 20,000 objects", [&] { return pdfDe(mesmoMapa); }, "Texto lido"},
      {"a name of 50 KB selected 30,000 times",
       [&] {
         return pdfDe({{1, "<< /Resources << /Font << " + nomeLongo + " 2 0 R >> >> >>", {}},
                       {2, "<< /Type /Font /BaseFont /ABCDEF+X >>", {}},
                       {3, "<< >>", "BT " + nomeLongo + " 12 Tf " + repetido("(a) Tf ", 30000) + " ET"}});
       },
       repetido("a", 30000)},
      {"a whole-code-space range repeated 5,000 times, inflated from 1 KB",
       [&] {
         return comMapa("<< /Filter /FlateDecode >>", PdfDeVerdade::zlibDe(repetido(faixaToda + "\n", 5000)),
                        kConteudo);
       },
       teto},
      {"2,000 maps of the whole code space", [&] { return pdfDe(cmapsInteiros); }, teto},
      {"one code mapped to 4,000 letters, shown 100,000 times",
       [] {
         return comMapa("<< >>", "beginbfchar <41> <" + repetido("0041", 4000) + "> endbfchar",
                        "BT /F1 12 Tf (" + std::string(100000, 'A') + ") Tj ET");
       },
       teto},
      {"a gigabyte of zeros deflated", [] {
         return pdfDe({{1, "<< /Filter /FlateDecode >>", zerosInflaveis((1u << 30) / 258)}, {2, "<< >>", kConteudo}});
       }, teto},
  };
  for (const auto& c : casos) {
    const std::string bytes = c.bytes();
    std::ofstream("/proc/self/clear_refs") << "5";
    [[maybe_unused]] const long antes = memoriaKb("VmRSS");
    const auto inicio = std::chrono::steady_clock::now();
    std::string obtido;
    try {
      obtido = motivoOuTexto(PdfTexto::extrair(bytes));
    } catch (const zerezi::ErroDeTetoDoPdf&) {
      obtido = teto;
    }
    const auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_EQ(obtido, c.esperado) << c.forma;
    // The maps' own cap is the one constant part; before, these took
    // gigabytes, or ran for minutes. AddressSanitizer keeps freed blocks
    // and pads each one: its peak is no reading of the reader's.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(memoriaKb("VmHWM") - antes, static_cast<long>(8 * bytes.size() / 1024) + 48 * 1024) << c.forma;
#endif
    EXPECT_LT(segundos, 5.0) << c.forma;
  }
}

// Damage the reader meets once each: an object without its "endobj", a
// stream keyword inside another object's data, object-stream offsets that
// run backwards.
TEST(PdfTexto, DamagedObjectsAreReadOnce) {
  const std::string cabeca = "5 0 8 2 7 1 ";
  const std::string fonte = "<< /Type /Font /Subtype /TrueType /ToUnicode 6 0 R >>";
  const std::string cmap = cmapDe("1 beginbfchar <41> <005A> endbfchar");
  struct {
    const char* forma;
    std::string bytes;
    const char* esperado;
  } casos[] = {
      {"an object without endobj before a content stream",
       cru("1 0 obj\n<< /A 1 >>\n2 0 obj\n<< >>\nstream\nBT (x) Tj ET\nendstream\nendobj"), "x"},
      {"the endstream of a damaged object read as its stream keyword",
       cru("1 0 obj\n<< /A 1 >>\nendstream\nendobj\n2 0 obj\n<< >>\nstream\nBT (x) Tj ET\nendstream\nendobj"), "x"},
      {"a header quoted inside a content stream",
       pdfDoConteudo("BT (veja 4 0 obj) Tj ET") + pdfDe({{2, "<< >>", std::string("BT (fim) Tj ET")}}),
       "veja 4 0 obj\n\nfim"},
      // 7 would begin inside 8, itself cut to nothing by the offset after: 7 is
      // skipped, its mapped font unseen, and the code shows as itself
      {"an object-stream entry that begins inside the one before it",
       pdfDe({{2, "<< /Resources << /Font << /F1 7 0 R >> >> >>", {}},
              {3, "<< >>", std::string("BT /F1 12 Tf (A) Tj ET")},
              {6, "<< >>", cmap},
              {9, "<< /Type /ObjStm /N 3 /First " + std::to_string(cabeca.size()) + " >>", cabeca + fonte}}),
       "A"},
  };
  for (const auto& c : casos) EXPECT_EQ(motivoOuTexto(PdfTexto::extrair(c.bytes)), c.esperado) << c.forma;
}

} // namespace pdf_texto_teste
