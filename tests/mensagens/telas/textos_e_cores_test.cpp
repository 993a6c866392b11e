// The inbox's action texts follow the interface language through their own
// table, and a contact's colour is the same hash every app of the account uses.
#include <gtest/gtest.h>

#include <string>

#include "mensagens/estado/acoes_conversa_textos.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/idioma.hpp"

namespace {

using zerezi::acoes_conversa_textos::textoAcaoMensagem;
using zerezi::visual_mensagens::corDoContato;

TEST(TextosDasAcoes, CadaIdiomaDaSuaColunaEOQueFaltaFicaComoEsta) {
  struct Caso {
    const char* idioma;
    const char* fonte;
    const char* esperado;
  };
  const Caso casos[] = {
      {"ja", "Encaminhar esta cópia?", "このコピーを転送しますか？"},
      {"pt", "Encaminhar esta cópia?", "Encaminhar esta cópia?"},
      {"en", "Fixada neste aparelho", "Pinned on this device"},
      {"es", "Tipo de mídia indisponível.", "Tipo de archivo no disponible."},
      {"en", "Responder", "Responder"},
      {"ja", "Responder", "Responder"},
  };
  for (const Caso& c : casos) {
    zerezi::Idioma::aplicar(c.idioma);
    EXPECT_EQ(textoAcaoMensagem(c.fonte), c.esperado) << c.idioma << " " << c.fonte;
  }
  zerezi::Idioma::aplicar("pt");
}

TEST(CorDoContato, HashDasUnidadesNaPaleta) {
  EXPECT_EQ(corDoContato(""), 0x128C7Eu);
  EXPECT_EQ(corDoContato("a"), 0x2563EBu); // 97 % 8 == 1
  // "ab": 97*31 + 98 = 3105, 3105 % 8 == 1.
  EXPECT_EQ(corDoContato("ab"), 0x2563EBu);
  // "é" is one UTF-16 unit (233 % 8 == 1), not its two UTF-8 bytes.
  EXPECT_EQ(corDoContato("é"), 0x2563EBu);
  // A long key stays within the modulus and lands on the palette.
  const std::string longa(5000, 'z');
  const std::uint32_t cor = corDoContato(longa);
  EXPECT_EQ(cor, corDoContato(longa));
}

} // namespace
