/* Cycles per pass of a sketch's loop on the ATmega32U4's instruction set:
 * runs the Leonardo ELF that the Arduino command line built in simavr and
 * stops at every entry to the runtime's pace(), the end of a pass.
 *
 *   loopcycles ELF PACE_ADDRESS SECONDS LABEL
 *
 * PACE_ADDRESS is the byte address of Zinto_::pace in hexadecimal (avr-nm).
 * For each pass: its period (from one return of pace() to the next) and
 * its work (from the return of pace() to the next call, that is the
 * drivers, the flush and the loop's own overhead). The first passes, which include setup(), are left
 * out. simavr has no USB device here: sending a report returns at once, so
 * the work leaves out the ~20 us a report takes on the bus. Prints one line
 * starting with "CYCLES". */
#include <stdio.h>
#include <stdlib.h>

#include <sim_avr.h>
#include <sim_elf.h>

enum { SKIPPED_PASSES = 3, CLOCK_HZ = 16000000 };

struct figures {
    unsigned long count;
    unsigned long long sum, max;
};

static void add(struct figures *f, unsigned long long cycles)
{
    f->count++;
    f->sum += cycles;
    if (cycles > f->max)
        f->max = cycles;
}

static double ms(unsigned long long cycles)
{
    return cycles * 1000.0 / CLOCK_HZ;
}

/* The byte address pace() returns to: the call pushed the word address, low
 * byte first, below the stack pointer. */
static avr_flashaddr_t returnAddress(const avr_t *avr)
{
    const unsigned sp = avr->data[0x5D] | (avr->data[0x5E] << 8);
    return ((avr_flashaddr_t)avr->data[sp + 1] << 9) | ((avr_flashaddr_t)avr->data[sp + 2] << 1);
}

int main(int argc, char *argv[])
{
    if (argc != 5) {
        fprintf(stderr, "usage: %s ELF PACE_ADDRESS SECONDS LABEL\n", argv[0]);
        return 2;
    }
    elf_firmware_t firmware = {0};
    if (elf_read_firmware(argv[1], &firmware) != 0) {
        fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    avr_t *avr = avr_make_mcu_by_name("atmega32u4");
    if (!avr) {
        fprintf(stderr, "%s: simavr has no atmega32u4\n", argv[0]);
        return 1;
    }
    avr_init(avr);
    avr->frequency = CLOCK_HZ;
    avr->log = LOG_NONE;
    avr_load_firmware(avr, &firmware);

    const avr_flashaddr_t pace = (avr_flashaddr_t)strtoul(argv[2], NULL, 16);
    const avr_cycle_count_t end = (avr_cycle_count_t)(atof(argv[3]) * CLOCK_HZ);
    struct figures period = {0}, work = {0};
    unsigned long passes = 0;
    avr_cycle_count_t passStart = 0;
    avr_flashaddr_t back = 0;
    while (avr->cycle < end) {
        const int state = avr_run(avr);
        if (state == cpu_Done || state == cpu_Crashed) {
            fprintf(stderr, "%s: the simulated board stopped (state %d)\n", argv[0], state);
            return 1;
        }
        if (avr->pc == pace) {
            if (passes > SKIPPED_PASSES) {
                add(&work, avr->cycle - passStart);
            }
            back = returnAddress(avr);
        } else if (back && avr->pc == back) {
            if (passes > SKIPPED_PASSES) {
                add(&period, avr->cycle - passStart);
            }
            passes++;
            passStart = avr->cycle;
            back = 0;
        }
    }
    if (period.count == 0 || work.count == 0) {
        fprintf(stderr, "%s: no pass ended in %s s\n", argv[0], argv[3]);
        return 1;
    }
    printf("CYCLES %s: a pass every %.0f cycles (%.3f ms, longest %.3f ms); "
           "it works %.0f cycles (%.3f ms, longest %.3f ms); %lu passes\n",
           argv[4], (double)period.sum / period.count, ms(period.sum / period.count), ms(period.max),
           (double)work.sum / work.count, ms(work.sum / work.count), ms(work.max), period.count);
    return 0;
}
