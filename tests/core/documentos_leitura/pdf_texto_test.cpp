// The PDF reader against real files: made by LibreOffice, rewritten by qpdf
// (object streams, uncompressed, encrypted), a scanned-looking page, and the
// words poppler's pdftotext reads from the same files. Small files written
// here show the text operators, the maps and the inflation caps.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <glib.h>
#include <sys/resource.h>

#include <filesystem>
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

} // namespace pdf_texto_teste
