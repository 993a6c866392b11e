#include <gtest/gtest.h>

#include "app/midias/fonte_da_midia.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"

using namespace zerezi::midias;

namespace {

TEST(FonteDaMidia, TipoPelaPrimeiraRegraQueVale) {
  struct Caso {
    const char* fonte;
    TipoDaFonte tipo;
  };
  const Caso casos[] = {
      {"/v1/zu/library/files/0123456789abcdef0123456789abcdef", TipoDaFonte::autenticada},
      {"/v1/zu/video/0123456789abcdef0123456789abcdef/capa", TipoDaFonte::autenticada},
      {"https://exemplo.com/a.png", TipoDaFonte::remota},
      {"HTTP://exemplo.com/a.png", TipoDaFonte::remota},
      {"https://exemplo.com/a.png#zerezi-sensitive", TipoDaFonte::remota},
      {"ftp://exemplo.com/a.png", TipoDaFonte::local},
      {"data:image/png;base64,iVBORw0KGgo=", TipoDaFonte::dados},
      {"file:///tmp/a.png", TipoDaFonte::local},
      {"/home/ana/a.png", TipoDaFonte::local},
      {"/v1/zu/library/files/curto", TipoDaFonte::local},
  };
  for (const auto& c : casos) EXPECT_EQ(tipoDaFonte(c.fonte), c.tipo) << c.fonte;
}

TEST(FonteDaMidia, MarcaSensivelSoNoFragmentoDeUmEndereco) {
  struct Caso {
    const char* fonte;
    bool marcada;
    const char* semMarca;
  };
  const Caso casos[] = {
      {"https://e.com/a.png#zerezi-sensitive", true, "https://e.com/a.png"},
      {"https://e.com/a.png#ZEREZI-SENSITIVE", true, "https://e.com/a.png"},
      {"file:///tmp/a.png#zerezi-sensitive", true, "file:///tmp/a.png"},
      {"https://e.com/a.png#outra", false, "https://e.com/a.png#outra"},
      {"https://e.com/a.png#zerezi-sensitive-2", false, "https://e.com/a.png#zerezi-sensitive-2"},
      // A bare path does not parse as an address, so it is never marked.
      {"/tmp/a.png#zerezi-sensitive", false, "/tmp/a.png#zerezi-sensitive"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(fonteMarcadaComoSensivel(c.fonte), c.marcada) << c.fonte;
    EXPECT_EQ(fonteSemMarcaSensivel(c.fonte), c.semMarca) << c.fonte;
  }
}

TEST(FonteDaMidia, ExtensaoDoNomeDaFonteOuDoTipo) {
  struct Caso {
    const char* fonte;
    const char* mime;
    const char* nome;
    const char* ext;
  };
  const Caso casos[] = {
      {"https://e.com/x", "image/png", "relatorio.final.PDF", ".pdf"},
      {"https://e.com/foto.png", "image/jpeg", "a.abcdefghijklm", ".png"}, // 13 characters: not an extension
      {"https://e.com/foto.WEBP?x=1.exe", "image/jpeg", "", ".webp"},
      {"https://e.com/pasta.d/arquivo", "image/webp", "", ".webp"},
      {"/tmp/.oculto", "image/gif", "", ".gif"},
      {"https://e.com/x", "application/pdf", "", ".jpg"},
      {"/tmp/clip.MP4", "video/mp4", "", ".mp4"},
  };
  for (const auto& c : casos) EXPECT_EQ(extensaoDaMidia(c.fonte, c.mime, c.nome), c.ext) << c.fonte << " " << c.nome;
}

TEST(FonteDaMidia, CaminhoDeUmEnderecoDeArquivo) {
  EXPECT_EQ(caminhoDaFonteLocal("file:///tmp/uma%20foto.png"), "/tmp/uma foto.png");
  EXPECT_EQ(caminhoDaFonteLocal("/tmp/a.png"), "/tmp/a.png");
}

class SessaoDaMidia : public teste::EstadoTeste {};

TEST_F(SessaoDaMidia, SeisValoresComNullParaOsAusentes) {
  const std::string s = sessaoDaMidia(*estado);
  EXPECT_EQ(s, std::to_string(store->geracaoDaConta()) + "|null|null|null|null|null");
}

TEST_F(SessaoDaMidia, TrocaDeContaLocalEncerraOQueFoiCapturadoAntes) {
  const std::string antes = sessaoDaMidia(*estado);
  EXPECT_NO_THROW(conferirSessaoDaMidia(*estado, antes));
  base::rodar(store->setContaLocal("outra@conta"));
  try {
    conferirSessaoDaMidia(*estado, antes);
    FAIL() << "a stale stamp passed";
  } catch (const ErroDaMidia& e) {
    EXPECT_EQ(e.tipo, ErroDaMidia::Tipo::http);
    EXPECT_STREQ(e.what(), kSessaoEncerrada);
  }
  EXPECT_NO_THROW(conferirSessaoDaMidia(*estado, sessaoDaMidia(*estado)));
}

} // namespace
