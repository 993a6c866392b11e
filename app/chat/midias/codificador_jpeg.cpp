#include "app/chat/midias/codificador_jpeg.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace zerezi::imagem_compacta {

namespace {

struct ErroDoJpeg {
  jpeg_error_mgr padrao;
  std::jmp_buf volta;
};

[[noreturn]] void aoErrar(j_common_ptr c) { std::longjmp(reinterpret_cast<ErroDoJpeg*>(c->err)->volta, 1); }

// Plain C inside: nothing with a destructor may live across the longjmp.
bool codificar(const std::uint8_t* pixels, int largura, int altura, int passo, int qualidade, Croma croma,
               unsigned char** saida, unsigned long* tamanho) {
  jpeg_compress_struct c;
  ErroDoJpeg erro;
  c.err = jpeg_std_error(&erro.padrao);
  erro.padrao.error_exit = aoErrar;
  if (setjmp(erro.volta)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, saida, tamanho);
  c.image_width = static_cast<JDIMENSION>(largura);
  c.image_height = static_cast<JDIMENSION>(altura);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, qualidade, TRUE);
  const int fator = croma == Croma::cheia ? 1 : 2;
  c.comp_info[0].h_samp_factor = fator;
  c.comp_info[0].v_samp_factor = fator;
  c.comp_info[1].h_samp_factor = c.comp_info[1].v_samp_factor = 1;
  c.comp_info[2].h_samp_factor = c.comp_info[2].v_samp_factor = 1;
  c.optimize_coding = TRUE;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW linha = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(c.next_scanline) * passo);
    jpeg_write_scanlines(&c, &linha, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

} // namespace

std::vector<std::uint8_t> codificarJpeg(const std::uint8_t* pixels, int largura, int altura, int passo,
                                        int qualidade, Croma croma) {
  unsigned char* saida = nullptr;
  unsigned long tamanho = 0;
  const bool ok = codificar(pixels, largura, altura, passo, qualidade, croma, &saida, &tamanho);
  std::vector<std::uint8_t> r;
  if (ok && saida) r.assign(saida, saida + tamanho);
  std::free(saida);
  if (!ok || r.empty()) throw std::runtime_error("não consegui codificar o JPEG");
  return r;
}

} // namespace zerezi::imagem_compacta
