/* Cycles per pass of a sketch's loop on the ATmega32U4's instruction set:
 * runs the Leonardo ELF that the Arduino command line built in simavr and
 * stops at every entry to the runtime's pace(), the end of a pass.
 *
 *   loopcycles ELF PACE_ADDRESS SECONDS LABEL [POLL_ADDRESS [ECHO_US]]
 *
 * PACE_ADDRESS and POLL_ADDRESS are the byte addresses of Zinto_::pace and
 * Zinto_::poll in hexadecimal (avr-nm); POLL_ADDRESS "-" when there is none.
 * For each pass: its period (from one return of pace() to the next) and
 * its work (from the return of pace() to the next call, that is the
 * drivers, the flush and the loop's own overhead). The first passes, which
 * include setup(), are left out. With POLL_ADDRESS also the cycles of each
 * poll() of the on/off modules, from its entry to its return. With ECHO_US
 * an ultrasonic ranger on D7 or D8 answers every ping (the pin driven high,
 * then low) 100 us later with a high pulse of ECHO_US; without, it stays
 * silent. simavr has no USB device here: sending a report returns at once,
 * so the work leaves out the ~20 us a report takes on the bus. Prints one
 * line starting with "CYCLES". */
#include <stdio.h>
#include <stdlib.h>

#include <avr_ioport.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_irq.h>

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

/* A ranger's signal pin: the sketch's ping is seen on the pin's IRQ, the
 * echo is raised on it. */
struct ranger {
    avr_t *avr;
    avr_irq_t *pin;
    uint32_t level;    /* last level seen on the pin */
    int driving;       /* the echo is being raised: not a ping */
    unsigned long echoMicros;
};

static avr_cycle_count_t echoEnd(avr_t *avr, avr_cycle_count_t when, void *param)
{
    struct ranger *r = param;
    (void)avr;
    (void)when;
    r->driving = 1;
    avr_raise_irq(r->pin, 0);
    r->driving = 0;
    return 0;
}

static avr_cycle_count_t echoStart(avr_t *avr, avr_cycle_count_t when, void *param)
{
    struct ranger *r = param;
    (void)when;
    r->driving = 1;
    avr_raise_irq(r->pin, 1);
    r->driving = 0;
    avr_cycle_timer_register_usec(avr, r->echoMicros, echoEnd, r);
    return 0;
}

/* The end of a ping: the sketch drove the pin high, then low. */
static void pinChanged(avr_irq_t *irq, uint32_t value, void *param)
{
    struct ranger *r = param;
    (void)irq;
    if (!r->driving && r->level && !value)
        avr_cycle_timer_register_usec(r->avr, 100, echoStart, r);
    r->level = value;
}

static void answerPings(avr_t *avr, struct ranger *r, char port, int bit, unsigned long echoMicros)
{
    r->avr = avr;
    r->pin = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(port), bit);
    r->level = 0;
    r->driving = 0;
    r->echoMicros = echoMicros;
    avr_irq_register_notify(r->pin, pinChanged, r);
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
    if (argc < 5 || argc > 7) {
        fprintf(stderr, "usage: %s ELF PACE_ADDRESS SECONDS LABEL [POLL_ADDRESS [ECHO_US]]\n", argv[0]);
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
    /* 0: no poll() to measure; pace() never starts at 0, the reset vector. */
    const avr_flashaddr_t poll = argc > 5 && argv[5][0] != '-' ? (avr_flashaddr_t)strtoul(argv[5], NULL, 16) : 0;
    const unsigned long echoMicros = argc > 6 ? strtoul(argv[6], NULL, 10) : 0;
    struct ranger d7, d8;
    if (echoMicros > 0) {
        answerPings(avr, &d7, 'E', 6, echoMicros);
        answerPings(avr, &d8, 'B', 4, echoMicros);
    }
    struct figures period = {0}, work = {0}, polls = {0};
    unsigned long long shortest = ~0ull;
    unsigned long passes = 0;
    avr_cycle_count_t passStart = 0, pollStart = 0;
    avr_flashaddr_t back = 0, pollBack = 0;
    while (avr->cycle < end) {
        const int state = avr_run(avr);
        if (state == cpu_Done || state == cpu_Crashed) {
            fprintf(stderr, "%s: the simulated board stopped (state %d)\n", argv[0], state);
            return 1;
        }
        if (poll && avr->pc == poll && !pollBack) {
            pollStart = avr->cycle;
            pollBack = returnAddress(avr);
        } else if (pollBack && avr->pc == pollBack) {
            if (passes > SKIPPED_PASSES)
                add(&polls, avr->cycle - pollStart);
            pollBack = 0;
        }
        if (avr->pc == pace) {
            if (passes > SKIPPED_PASSES) {
                add(&work, avr->cycle - passStart);
            }
            back = returnAddress(avr);
        } else if (back && avr->pc == back) {
            if (passes > SKIPPED_PASSES) {
                add(&period, avr->cycle - passStart);
                if (avr->cycle - passStart < shortest)
                    shortest = avr->cycle - passStart;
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
    printf("CYCLES %s: a pass every %.0f cycles (%.4f ms, shortest %.3f ms, longest %.3f ms); "
           "it works %.0f cycles (%.3f ms, longest %.3f ms); %lu passes",
           argv[4], (double)period.sum / period.count, ms(period.sum) / period.count, ms(shortest), ms(period.max),
           (double)work.sum / work.count, ms(work.sum / work.count), ms(work.max), period.count);
    if (polls.count > 0)
        printf("; a poll of the on/off modules %.0f cycles (%.1f us, longest %.1f us), %.1f per pass",
               (double)polls.sum / polls.count, ms(polls.sum) * 1000 / polls.count, ms(polls.max) * 1000,
               (double)polls.count / period.count);
    printf("\n");
    return 0;
}
